#include "engine/resources/SpriteFrame.h"

#include "engine/base/Log.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
  if (!texture) {
    log(LogLevel::Error, "SpriteFrame: no texture");
    return nullptr;
  }
  auto* frame = new SpriteFrame();
  frame->texture_ = texture;
  frame->rect_ = rect;
  frame->rotated_ = rotated;
  frame->offset_ = offset;
  frame->originalSize_ = originalSize;
  frame->autorelease();
  return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
  return create(texture, rect, false, Vec2::ZERO, rect.size);
}

}  // namespace engine
