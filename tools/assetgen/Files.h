#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// Writes the file (making its folders) unless it already holds exactly these bytes, so that
// unchanged outputs keep their time stamps. False on failure, which is logged.
bool writeFile(const std::filesystem::path& path, std::string_view bytes);
bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
bool readFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace assetgen
