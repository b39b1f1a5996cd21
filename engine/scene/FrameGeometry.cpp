/*
 * Maps points of the untrimmed picture to texture coordinates and builds quads from them. The
 * constructor works out where the trimmed part sits inside the original picture. appendQuad() cuts
 * the requested source to that box, scales what is left into the destination, and asks
 * texCoordAt() for each corner, which also undoes the stored rotation.
 */
#include "engine/scene/FrameGeometry.h"

#include <algorithm>

#include "engine/resources/SpriteFrame.h"
#include "engine/resources/Texture2D.h"

namespace engine {

FrameGeometry::FrameGeometry(const Texture2D& texture, const Rect& rect, bool rotated, const Vec2& offset,
                             const Size& originalSize)
    : rect_(rect),
      originalSize_(originalSize),
      textureWidth_(static_cast<float>(std::max(1, texture.getPixelsWide()))),
      textureHeight_(static_cast<float>(std::max(1, texture.getPixelsHigh()))),
      rotated_(rotated) {
  const Size& trimmed = rect.size;
  // The offset moves the trimmed part from the centre of the original. A 60 × 40 part of a 100 ×
  // 80 picture with offset (5, -10) starts at (20 + 5, 20 - 10) = (25, 10).
  trimmedBox_ = Rect((originalSize.width - trimmed.width) / 2 + offset.x,
                     (originalSize.height - trimmed.height) / 2 + offset.y, trimmed.width, trimmed.height);
}

FrameGeometry::FrameGeometry(const SpriteFrame& frame)
    : FrameGeometry(*frame.getTexture(), frame.getRect(), frame.isRotated(), frame.getOffset(),
                    frame.getOriginalSize()) {}

Vec2 FrameGeometry::texCoordAt(const Vec2& picturePoint) const {
  // (u, v): the point in the trimmed picture, from its top-left corner, v down.
  const float u = picturePoint.x - trimmedBox_.getMinX();
  const float v = trimmedBox_.getMaxY() - picturePoint.y;
  // A rotated picture is stored turned clockwise: its top-left corner is the region's top-right.
  const float x = rotated_ ? rect_.origin.x + (rect_.size.height - v) : rect_.origin.x + u;
  // The rect keeps the unrotated size, so a rotated 60 × 40 picture covers 40 × 60 texels. With
  // its rect at (10, 20), the picture's top-left corner reads from x = 10 + 40 = 50, y = 20.
  const float y = rotated_ ? rect_.origin.y + u : rect_.origin.y + v;
  return {x / textureWidth_, y / textureHeight_};
}

void FrameGeometry::appendQuad(std::vector<TexturedVertex>& vertices, const Rect& source, const Rect& destination,
                               const Color4B& color) const {
  const float minX = std::max(source.getMinX(), trimmedBox_.getMinX());
  const float maxX = std::min(source.getMaxX(), trimmedBox_.getMaxX());
  const float minY = std::max(source.getMinY(), trimmedBox_.getMinY());
  const float maxY = std::min(source.getMaxY(), trimmedBox_.getMaxY());
  // This also keeps the divisions below away from a zero source size.
  if (maxX <= minX || maxY <= minY || source.size.width <= 0 || source.size.height <= 0) return;
  // The clipped source keeps its place within the destination.
  const float scaleX = destination.size.width / source.size.width;
  // The scale comes from the whole source, not the clipped part, so trimmed margins stay empty. A
  // source 0..100 drawn onto 0..200 with a trimmed box of 25..85 fills 50..170.
  const float scaleY = destination.size.height / source.size.height;
  const auto place = [&](float x, float y) {
    return TexturedVertex{Vec2(destination.getMinX() + (x - source.getMinX()) * scaleX,
                               destination.getMinY() + (y - source.getMinY()) * scaleY),
                          texCoordAt(Vec2(x, y)), color};
  };
  const TexturedVertex bottomLeft = place(minX, minY);
  const TexturedVertex bottomRight = place(maxX, minY);
  const TexturedVertex topLeft = place(minX, maxY);
  const TexturedVertex topRight = place(maxX, maxY);
  vertices.insert(vertices.end(), {bottomLeft, bottomRight, topLeft, topLeft, bottomRight, topRight});
}

}  // namespace engine
