// Sprite sheets from packs: whatever the plist says, every frame the cache accepts lies inside
// its texture, and removing frames leaves nothing behind.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/PlistReader.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The lambda runs once per process, when the static is first reached.
  static const bool quiet = [] {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  constexpr int kSide = 64;
  engine::AutoreleasePool pool;
  engine::Value sheet;
  if (!engine::PlistReader::parse(std::string_view(reinterpret_cast<const char*>(data), size), sheet)) return 0;

  // The file helper and texture cache live on between inputs, but the frame cache below is new for
  // each one, so the final count concerns this input's frames alone.
  static engine::FileUtils files;
  static engine::TextureCache textures(files);
  engine::SpriteFrameCache frames(files, textures);
  engine::RefPtr<engine::Texture2D> texture =
      engine::Texture2D::createWithPixels(kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4, 0xff), true);
  frames.addSpriteFramesWithDictionary(sheet.asValueMap(), texture, "fuzz.plist");
  const engine::ValueMap& root = sheet.asValueMap();
  const auto described = root.find("frames");
  if (described == root.end()) return 0;
  for (const auto& [name, description] : described->second.asValueMap()) {
    const engine::SpriteFrame* frame = frames.getSpriteFrameByName(name);
    // A name that is listed but has no frame in the cache was not accepted, which is a valid
    // outcome.
    if (!frame) continue;
    const engine::Rect& rect = frame->getRect();
    // A rotated frame covers its rect with the sides swapped: a 10x20 rect takes 20 across and 10
    // down, so at x = 50 it would reach 70 and fail against the 64 pixel side.
    const float width = frame->isRotated() ? rect.size.height : rect.size.width;
    const float height = frame->isRotated() ? rect.size.width : rect.size.height;
    // The condition is written as a negated "inside", so a NaN coordinate, for which each
    // comparison is false, also aborts.
    if (!(rect.origin.x >= 0 && rect.origin.y >= 0 && rect.origin.x + width <= kSide &&
          rect.origin.y + height <= kSide)) {
      std::abort();
    }
  }
  // References waiting in the pool may keep frames in use during this first call. Once the pool is
  // cleared, the second call has to empty the cache.
  frames.removeUnusedSpriteFrames();
  pool.clear();
  frames.removeUnusedSpriteFrames();
  if (frames.getSpriteFrameCount() != 0) std::abort();
  return 0;
}
