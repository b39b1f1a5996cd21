#pragma once

#include <vector>

#include "engine/base/Color4B.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/TexturedVertex.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// Where a sprite frame's picture lies, for the nodes that draw it. "Picture space" is the original
// (untrimmed) picture with y up and the origin at its lower-left corner, in pixels, which are design
// units; the trimmed part that the texture holds is trimmedBox(). Texture coordinates follow the
// frame's rect and its rotation.
class FrameGeometry {
 public:
  FrameGeometry() = default;
  FrameGeometry(const Texture2D& texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);
  explicit FrameGeometry(const SpriteFrame& frame);

  const Size& originalSize() const { return originalSize_; }
  const Rect& trimmedBox() const { return trimmedBox_; }
  // The texture coordinate of a point of picture space (inside the trimmed box).
  Vec2 texCoordAt(const Vec2& picturePoint) const;

  // Appends two triangles that show `source` (picture space, clipped to the trimmed box) stretched
  // onto `destination` (node space). Nothing is appended when the clipped source is empty.
  void appendQuad(std::vector<TexturedVertex>& vertices, const Rect& source, const Rect& destination,
                  const Color4B& color) const;

 private:
  Rect rect_;
  Rect trimmedBox_;
  Size originalSize_;
  float textureWidth_ = 1;
  float textureHeight_ = 1;
  bool rotated_ = false;
};

}  // namespace engine
