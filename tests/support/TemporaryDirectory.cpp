/*
 * Creates a test's scratch directory with mkdtemp, which overwrites the X's of the pattern with a
 * unique name; path_ stays empty on failure, and the destructor then removes nothing.
 */
#include "tests/support/TemporaryDirectory.h"

#include <stdlib.h>

#include <system_error>

#include "engine/base/Log.h"

namespace engine::testing {

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvin-test-XXXXXX").string();
  if (mkdtemp(pattern.data())) {
    path_ = pattern;
  } else {
    log(LogLevel::Error, "TemporaryDirectory: cannot create %s", pattern.c_str());
  }
}

TemporaryDirectory::~TemporaryDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace engine::testing
