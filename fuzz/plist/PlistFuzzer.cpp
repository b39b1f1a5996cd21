// Property lists from packs and the package: the reader must refuse what is not one without
// crashing, and a tree it accepts must copy and convert in full.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/resources/PlistReader.h"

namespace {

void convertAll(const engine::Value& value) {
  (void)value.asBool();
  (void)value.asInt();
  (void)value.asInt64();
  (void)value.asFloat();
  (void)value.asString();
  for (const engine::Value& item : value.asValueVector()) convertAll(item);
  for (const auto& [key, item] : value.asValueMap()) convertAll(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  engine::Value root;
  const bool parsed = engine::PlistReader::parse(std::string_view(reinterpret_cast<const char*>(data), size), root);
  if (!parsed) {
    if (!root.isNull()) std::abort();
    return 0;
  }
  const engine::Value copy = root;
  if (!(copy == root)) std::abort();
  convertAll(root);
  return 0;
}
