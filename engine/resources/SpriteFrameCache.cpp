/*
 * Turns sprite sheets into named SpriteFrames and holds them until they are removed. A sheet file
 * passes from its resolved path through its property list and texture to addFrames(), which checks
 * every description against the texture's size; a sheet already read goes to addFrames() with the
 * caller's texture. Two containers work as a pair: frames_ records the sheet of each frame, and
 * loadedSheets_ holds the full paths that are not read again. Dropping a frame by name or as
 * unused also takes its sheet out of loadedSheets_, so the next load of that file restores the
 * frame.
 */
#include "engine/resources/SpriteFrameCache.h"

#include <charconv>
#include <vector>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"

namespace engine {
namespace {

// Reads exactly `count` numbers from the sheet's brace notation: "{{x,y},{w,h}}" or "{a,b}".
bool parseNumbers(std::string_view text, float* numbers, size_t count) {
  size_t found = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '{' || c == '}' || c == ',' || c == ' ') {
      ++i;
      continue;
    }
    // A number beyond `count` fails before it is written, so `numbers` never overflows. Numbers
    // parsed before a failure stay in the array, so callers must check the result first.
    if (found == count) return false;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), numbers[found]);
    if (error != std::errc()) return false;
    ++found;
    i = static_cast<size_t>(end - text.data());
  }
  return found == count;
}

// Keeps the trailing slash: "sheets/ui.plist" gives "sheets/". Without a slash, npos + 1 wraps to
// 0 and the folder is empty.
std::string folderOf(const std::string& path) {
  return path.substr(0, path.rfind('/') + 1);
}

std::string textureNameFor(const ValueMap& sheet, const std::string& plistPath) {
  const auto metadata = sheet.find("metadata");
  if (metadata != sheet.end()) {
    const ValueMap& fields = metadata->second.asValueMap();
    const auto name = fields.find("textureFileName");
    if (name != fields.end()) return name->second.asString();
  }
  // Without a texture name in the metadata, "sheets/hero.plist" gives "hero.png".
  const std::string file = plistPath.substr(plistPath.rfind('/') + 1);
  const size_t dot = file.rfind('.');
  return (dot == std::string::npos ? file : file.substr(0, dot)) + ".png";
}

// The reference points into `map` (or to the shared null value), so the map must outlive it.
const Value& field(const ValueMap& map, const char* key) {
  const auto found = map.find(key);
  return found == map.end() ? Value::Null : found->second;
}

}  // namespace

SpriteFrameCache::SpriteFrameCache(const FileUtils& files, TextureCache& textures)
    : files_(files), textures_(textures) {}

SpriteFrameCache* SpriteFrameCache::getInstance() {
  // The instance is never deleted, so its frames are not released during static destruction at
  // exit.
  static SpriteFrameCache* const instance =
      new SpriteFrameCache(*FileUtils::getInstance(), *TextureCache::getInstance());
  return instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  const std::string path = files_.fullPathForFilename(plist);
  if (path.empty()) {
    log(LogLevel::Error, "SpriteFrameCache: the sheet \"%s\" is not found", plist.c_str());
    return false;
  }
  // The key is the resolved path, so different names that lead to the same file count as one
  // sheet.
  if (loadedSheets_.count(path)) return true;
  const ValueMap sheet = files_.getValueMapFromFile(path);
  const ValueMap& frames = field(sheet, "frames").asValueMap();
  if (frames.empty()) {
    log(LogLevel::Error, "SpriteFrameCache: \"%s\" is not a sprite sheet (no frames)", path.c_str());
    return false;
  }
  const std::string textureName = textureNameFor(sheet, path);
  // The name comes from a downloaded pack: the texture has to lie beside the sheet.
  if (!FileUtils::isSafeRelativePath(textureName)) {
    log(LogLevel::Error, "SpriteFrameCache: \"%s\" names the texture \"%s\" outside its folder", path.c_str(),
        textureName.c_str());
    return false;
  }
  // The texture loads before any frame is stored, so a failure here leaves the cache unchanged.
  Texture2D* texture = textures_.addImage(folderOf(path) + textureName);
  if (!texture) {
    log(LogLevel::Error, "SpriteFrameCache: the texture \"%s\" of \"%s\" does not load", textureName.c_str(),
        path.c_str());
    return false;
  }
  // The result is not used: a sheet with some skipped frames still counts as loaded and is not
  // parsed again.
  addFrames(frames, texture, path);
  loadedSheets_.insert(path);
  return true;
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& sheet, Texture2D* texture,
                                                     const std::string& sheetName) {
  const ValueMap& frames = field(sheet, "frames").asValueMap();
  if (frames.empty() || !texture) {
    log(LogLevel::Error, "SpriteFrameCache: \"%s\" has no frames or no texture", sheetName.c_str());
    return false;
  }
  // loadedSheets_ is not touched, so a repeated call parses the frames again and replaces them.
  return addFrames(frames, texture, sheetName);
}

bool SpriteFrameCache::addFrames(const ValueMap& frames, Texture2D* texture, const std::string& sheet) {
  const float textureWidth = static_cast<float>(texture->getPixelsWide());
  const float textureHeight = static_cast<float>(texture->getPixelsHigh());
  bool allAdded = true;
  for (const auto& [name, description] : frames) {
    const ValueMap& fields = description.asValueMap();
    float rect[4] = {};
    float offset[2] = {};
    float original[2] = {};
    const bool rotated = field(fields, "rotated").asBool();
    const Value& offsetText = field(fields, "offset");
    const Value& originalText = field(fields, "sourceSize");
    // "offset" and "sourceSize" may be absent, but when present they must parse; "frame" is
    // required.
    bool valid = parseNumbers(field(fields, "frame").asString(), rect, 4) &&
                 (offsetText.isNull() || parseNumbers(offsetText.asString(), offset, 2)) &&
                 (originalText.isNull() || parseNumbers(originalText.asString(), original, 2));
    // A rotated picture covers h × w pixels of the texture.
    const float coveredWidth = rotated ? rect[3] : rect[2];
    const float coveredHeight = rotated ? rect[2] : rect[3];
    // For {{10,20},{30,50}}, a rotated picture needs 10 + 50 <= texture width and 20 + 30 <=
    // texture height; unrotated, it needs 10 + 30 and 20 + 50.
    valid = valid && rect[0] >= 0 && rect[1] >= 0 && rect[2] > 0 && rect[3] > 0 &&
            rect[0] + coveredWidth <= textureWidth && rect[1] + coveredHeight <= textureHeight;
    if (!valid) {
      log(LogLevel::Error, "SpriteFrameCache: the frame \"%s\" of \"%s\" is broken or outside its texture",
          name.c_str(), sheet.c_str());
      allAdded = false;
      continue;
    }
    const Size originalSize = originalText.isNull() ? Size(rect[2], rect[3]) : Size(original[0], original[1]);
    SpriteFrame* frame = SpriteFrame::create(texture, Rect(rect[0], rect[1], rect[2], rect[3]), rotated,
                                             Vec2(offset[0], offset[1]), originalSize);
    frames_[name] = Entry{frame, sheet};
  }
  return allAdded;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  const std::string path = files_.fullPathForFilename(plist);
  return !path.empty() && loadedSheets_.count(path) > 0;
}

// A null frame is ignored. The empty sheet name marks a frame that belongs to no file.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (frame) frames_[name] = Entry{frame, std::string()};
}

// The cache keeps its own reference; a caller that needs the frame after its removal must retain
// it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  const auto found = frames_.find(name);
  return found == frames_.end() ? nullptr : found->second.frame.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  const auto found = frames_.find(name);
  if (found == frames_.end()) return;
  // Must come before the erase from frames_, which destroys the entry holding the sheet name.
  loadedSheets_.erase(found->second.sheet);
  frames_.erase(found);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  const std::string path = files_.fullPathForFilename(plist);
  if (path.empty()) return;
  std::erase_if(frames_, [&](const auto& entry) { return entry.second.sheet == path; });
  loadedSheets_.erase(path);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
  std::erase_if(frames_, [this](const auto& entry) {
    // A count of 1 is the cache's own reference, so nobody else holds the frame.
    if (entry.second.frame->getReferenceCount() != 1) return false;
    loadedSheets_.erase(entry.second.sheet);
    return true;
  });
}

void SpriteFrameCache::removeAllSpriteFrames() {
  frames_.clear();
  loadedSheets_.clear();
}

}  // namespace engine
