#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/resources/Texture2D.h"

namespace engine {

// A picture within a texture, as a sprite sheet describes it. All values are in pixels:
// - rect: where the picture lies in the texture, from the texture's top-left corner (x right,
//   y down); its size is the picture's own. A rotated picture is stored turned 90° clockwise, so
//   it covers rect.size.height × rect.size.width pixels of the texture from rect.origin;
// - offset: how far the trimmed picture's centre is from the original's centre (y up);
// - originalSize: the picture's size before trimming, which is the size a sprite shows.
class SpriteFrame : public Ref {
 public:
  // Autoreleased; null without a texture.
  static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                             const Size& originalSize);
  // The whole rect, untrimmed and unrotated.
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);

  Texture2D* getTexture() const { return texture_.get(); }
  const Rect& getRect() const { return rect_; }
  bool isRotated() const { return rotated_; }
  const Vec2& getOffset() const { return offset_; }
  const Size& getOriginalSize() const { return originalSize_; }

 private:
  SpriteFrame() = default;

  RefPtr<Texture2D> texture_;
  Rect rect_;
  Vec2 offset_;
  Size originalSize_;
  bool rotated_ = false;
};

}  // namespace engine
