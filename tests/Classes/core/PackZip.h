#pragma once

#include <string>
#include <utility>
#include <vector>

namespace core_test {

// Writes a deflated ZIP archive of the given entries (name, contents); false when it cannot.
bool writePackZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace core_test
