#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/resources/SpriteFrame.h"

namespace engine {

class FileUtils;
class TextureCache;

// Sprite frames by name, from sprite sheets: an XML property list whose "frames" dict maps each
// frame name to its "frame", "offset", "rotated" and "sourceSize", and whose "metadata" names the
// texture beside the plist ("textureFileName"; else the plist's own name with ".png"). A frame
// name loaded again replaces the frame under that name. Main thread.
class SpriteFrameCache {
 public:
  SpriteFrameCache(const FileUtils& files, TextureCache& textures);
  static SpriteFrameCache* getInstance();  // on the shared FileUtils and TextureCache

  // Adds every frame of the sheet; a sheet already loaded is left as it is. False (logged) when
  // the sheet is missing, is not one, or its texture does not load; then nothing is added.
  // Frames that lie outside the texture or do not parse are skipped, each logged.
  bool addSpriteFramesWithFile(const std::string& plist);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
  // The frames of a sheet already read, on `texture`; `sheet` names it in logs and removals.
  // False when it has no frames or some were skipped.
  bool addSpriteFramesWithDictionary(const ValueMap& sheet, Texture2D* texture, const std::string& sheetName);

  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // null when missing

  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFramesFromFile(const std::string& plist);
  // Drops every frame that nothing but the cache retains; their sheets count as not loaded.
  void removeUnusedSpriteFrames();
  void removeAllSpriteFrames();
  size_t getSpriteFrameCount() const { return frames_.size(); }

 private:
  struct Entry {
    RefPtr<SpriteFrame> frame;
    std::string sheet;  // full path of the plist it came from, "" when added directly
  };

  bool addFrames(const ValueMap& frames, Texture2D* texture, const std::string& sheet);

  const FileUtils& files_;
  TextureCache& textures_;
  std::unordered_map<std::string, Entry> frames_;
  std::unordered_set<std::string> loadedSheets_;
};

}  // namespace engine
