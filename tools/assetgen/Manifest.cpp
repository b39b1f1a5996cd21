/*
 * Reads text manifests into groups. load() goes through the .txt files of a folder in name order
 * and gives each to parse(), which splits a line into words and lets the first word decide what
 * the rest mean. Frames attach to the sheet declared last, so order matters within a file.
 * Trailing words become Params, whose getters convert the stored text when it is asked for. The
 * first error stops the run with a message naming the group and line.
 */
#include "tools/assetgen/Manifest.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>

#include "tools/assetgen/Files.h"

namespace assetgen {
namespace {

// Accepts a positive decimal number that fills the whole word: "12" passes, while "12px", "0",
// "-3" and "+5" do not.
bool toInt(const std::string& text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

// A bare word is stored as "1", so a flag such as "pressed" can be tested for presence. Only the
// first '=' splits, so "text=a=b" has the value "a=b".
void readParams(const std::vector<std::string>& words, size_t from, Params& params) {
  for (size_t i = from; i < words.size(); ++i) {
    const size_t equals = words[i].find('=');
    if (equals == std::string::npos) {
      params.set(words[i], "1");
    } else {
      params.set(words[i].substr(0, equals), words[i].substr(equals + 1));
    }
  }
}

bool safeRelative(const std::string& path) {
  const std::filesystem::path p(path);
  if (path.empty() || p.is_absolute()) return false;
  // Compares whole path components, so "a/../b" is refused while "a..b/c" is allowed.
  return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

}  // namespace

std::string Params::text(const std::string& key, std::string fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

float Params::number(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  float value = fallback;
  // from_chars leaves value alone when nothing can be parsed, so the fallback survives. It stops
  // at the first character that does not fit: "12px" reads as 12.
  std::from_chars(it->second.data(), it->second.data() + it->second.size(), value);
  return value;
}

Color Params::color(const std::string& key, Color fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : Color::parse(it->second);
}

std::vector<std::string> Params::list(const std::string& key) const {
  std::vector<std::string> items;
  std::stringstream stream(text(key));
  // Empty items between commas are kept, so "a,,b" gives three. A missing key gives an empty list.
  for (std::string item; std::getline(stream, item, ',');) items.push_back(item);
  return items;
}

std::vector<float> Params::numbers(const std::string& key) const {
  std::vector<float> values;
  for (const std::string& item : list(key)) {
    // An item that cannot be parsed counts as 0, which keeps the positions in step with the text.
    float value = 0;
    std::from_chars(item.data(), item.data() + item.size(), value);
    values.push_back(value);
  }
  return values;
}

std::vector<std::string> splitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (char c : line) {
    // Quotes are dropped but may open in the middle of a word, so text="PLAY NOW" stays one word.
    // Marking the word as begun lets "" produce an empty word, and an unclosed quote runs to the
    // end of the line.
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && !inWord && c == '#') {
      break;  // a comment starts a word; "color=#rrggbb" is a value
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

bool Manifest::parse(std::string_view text, std::string name, Group& group, std::string& error) {
  // Starts from an empty group, so nothing is carried over from the caller's object.
  group = Group{};
  group.name = std::move(name);
  std::istringstream lines{std::string(text)};
  int number = 0;
  auto fail = [&](const std::string& why) {
    error = group.name + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) continue;
    const std::string& keyword = words[0];
    if (keyword == "pack") {
      if (words.size() != 3 || !toInt(words[2], group.packVersion)) return fail("expected: pack <name> <version>");
      group.packName = words[1];
    } else if (keyword == "sheet") {
      if (words.size() < 2 || !safeRelative(words[1])) return fail("expected: sheet <folder/name.plist>");
      Sheet sheet;
      sheet.path = words[1];
      sheet.line = number;
      Params params;
      readParams(words, 2, params);
      sheet.source = params.text("from");
      group.sheets.push_back(std::move(sheet));
    } else if (keyword == "frame" || keyword == "picture") {
      Asset asset;
      asset.kind = keyword == "frame" ? Asset::Kind::Frame : Asset::Kind::Picture;
      // The word count is tested first because the conversions index into words.
      if (words.size() < 5 || !toInt(words[2], asset.width) || !toInt(words[3], asset.height)) {
        return fail("expected: " + keyword + " <name> <width> <height> <look> [key=value...]");
      }
      if (asset.width > 2048 || asset.height > 2048) return fail("larger than 2048");
      asset.path = words[1];
      asset.look = words[4];
      asset.line = number;
      readParams(words, 5, asset.params);
      if (asset.kind == Asset::Kind::Frame) {
        if (group.sheets.empty()) return fail("frame outside a sheet");
        // A frame's name is not checked as a path because it labels a region of the sheet and does
        // not name a file.
        group.sheets.back().frames.push_back(std::move(asset));
      } else {
        if (!safeRelative(asset.path)) return fail("picture path must be relative");
        group.assets.push_back(std::move(asset));
      }
    } else if (keyword == "font" || keyword == "sound" || keyword == "file") {
      Asset asset;
      asset.kind = keyword == "font" ? Asset::Kind::Font : keyword == "sound" ? Asset::Kind::Sound : Asset::Kind::File;
      if (words.size() < 2 || !safeRelative(words[1])) return fail("expected: " + keyword + " <relative path> ...");
      asset.path = words[1];
      size_t paramsFrom = 2;
      if (asset.kind == Asset::Kind::Sound) {
        if (words.size() < 3) return fail("expected: sound <path> <recipe> [key=value...]");
        asset.look = words[2];
        paramsFrom = 3;
      }
      asset.line = number;
      readParams(words, paramsFrom, asset.params);
      group.assets.push_back(std::move(asset));
    } else if (keyword == "machine") {
      Params params;
      readParams(words, 2, params);
      if (words.size() < 3 || params.list("symbols").empty()) return fail("expected: machine <name> symbols=a,b,...");
      // A machine declared twice keeps the later symbols.
      group.machines[words[1]] = params.list("symbols");
    } else {
      return fail("unknown keyword " + keyword);
    }
  }
  // Checked after the loop because the pack line may follow the sheets and assets it governs.
  if (group.isPack()) {
    const std::string folder = group.packName + "/";
    // The slash at the end of the folder matters: with pack "slots", the path "slots2/a.png" does
    // not count as inside.
    auto below = [&](const std::string& path) { return path.rfind(folder, 0) == 0; };
    for (const Sheet& sheet : group.sheets) {
      if (!below(sheet.path)) return fail(sheet.path + " is outside the pack folder " + folder);
    }
    for (const Asset& asset : group.assets) {
      if (!below(asset.path)) return fail(asset.path + " is outside the pack folder " + folder);
    }
  }
  return true;
}

bool Manifest::load(const std::string& folder, std::vector<Group>& groups, std::string& error) {
  std::vector<std::filesystem::path> files;
  std::error_code code;
  for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  if (code) {
    error = "cannot list " + folder;
    return false;
  }
  // Directory order is unspecified, so sorting keeps the order of the groups the same from run to
  // run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string text;
    if (!readFile(file, text)) {
      error = "cannot read " + file.string();
      return false;
    }
    Group group;
    // The file name without its extension becomes the group's name. On failure, groups still holds
    // those parsed before.
    if (!parse(text, file.stem().string(), group, error)) return false;
    groups.push_back(std::move(group));
  }
  return true;
}

}  // namespace assetgen
