/*
 * Draws one frame as up to nine textured quads, so that a picture fills a box of another size
 * while its corners keep theirs. Setters store their value and mark the vertices dirty, and
 * getVertices(), which draw() calls, rebuilds them on demand. A rebuild cuts each axis into three
 * spans twice, once in the picture and once in the content box, and pairs them by row and column.
 * Colour and opacity are stored in the vertices, so a change of either also marks them dirty.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>
#include <array>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/Texture2D.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/NodeRenderer.h"

namespace engine {
namespace {

// The three spans of one axis: [edges[0], edges[1]], [edges[1], edges[2]], [edges[2], edges[3]].
using Spans = std::array<float, 4>;

// In pixels of the picture: well within one pixel, yet above zero, so that a source rectangle has
// some width and height.
constexpr float kHairline = 1e-3f;

// The caps must already be cut to the length, or the edges would run out of order. A length of 30
// with caps of 10 and 10 gives 0, 10, 20, 30.
Spans sourceSpans(float length, float startCap, float endCap) {
  return {0, startCap, length - endCap, length};
}

// A length of 100 with caps of 10 and 30 gives 0, 10, 70, 100. A length of 20 is half of the 40
// the caps need, so both halve: 0, 5, 5, 20, with an empty middle span.
Spans destinationSpans(float length, float startCap, float endCap) {
  const float caps = startCap + endCap;
  if (length >= caps) return {0, startCap, length - endCap, length};
  const float shrink = caps > 0 ? length / caps : 0;
  return {0, startCap * shrink, startCap * shrink, length};
}

}  // namespace

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!frame) {
    log(LogLevel::Error, "Scale9Sprite: no sprite frame \"%s\"", frameName.c_str());
    return nullptr;
  }
  return createWithSpriteFrame(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  return engine::create<Scale9Sprite>(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets) {
  Texture2D* texture = TextureCache::getInstance()->addImage(filename);
  if (!texture) {
    log(LogLevel::Error, "Scale9Sprite: no picture \"%s\"", filename.c_str());
    return nullptr;
  }
  const Rect whole(0, 0, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
  return createWithSpriteFrame(SpriteFrame::createWithTexture(texture, whole), capInsets);
}

bool Scale9Sprite::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool Scale9Sprite::init(SpriteFrame* frame, const Rect& capInsets) {
  if (!frame || !frame->getTexture()) {
    log(LogLevel::Error, "Scale9Sprite: no sprite frame given");
    return false;
  }
  if (!init()) return false;
  capInsets_ = capInsets;
  setSpriteFrame(frame);
  return true;
}

// A null frame, or one without a texture, leaves the present picture in place. Only the first
// frame sets the content size; a later one is stretched into the size already chosen.
void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame || !frame->getTexture()) return;
  // Read before frame_ is assigned, since afterwards a first frame looks like any other.
  const bool first = !frame_;
  frame_ = frame;
  geometry_ = FrameGeometry(*frame);
  if (first) setContentSize(frame->getOriginalSize());
  verticesDirty_ = true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
  capInsets_ = capInsets;
  verticesDirty_ = true;
}

// Negative sizes are raised to 0, which leaves no slice to draw.
void Scale9Sprite::setContentSize(const Size& size) {
  Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
  verticesDirty_ = true;
}

const std::vector<TexturedVertex>& Scale9Sprite::getVertices() const {
  if (verticesDirty_) rebuildVertices();
  return vertices_;
}

void Scale9Sprite::rebuildVertices() const {
  vertices_.clear();
  // Cleared even when there is no texture, so that an empty sprite is not rebuilt at each call;
  // setSpriteFrame() sets it again.
  verticesDirty_ = false;
  Texture2D* texture = getTexture();
  if (!texture) return;
  const Size& picture = geometry_.originalSize();
  Rect insets = capInsets_;
  // For a picture of 90 by 60 this gives a centre of 30 by 20 that starts at (30, 20).
  if (insets == Rect::ZERO) insets = Rect(picture.width / 3, picture.height / 3, picture.width / 3, picture.height / 3);
  // Insets reaching outside the picture are cut to it.
  const float left = std::clamp(insets.origin.x, 0.0f, picture.width);
  const float top = std::clamp(insets.origin.y, 0.0f, picture.height);
  // The right cap is what lies beyond the centre slice, and at most what the left cap leaves,
  // which keeps the spans in order. A picture 60 wide with insets of x 20 and width 10 has caps of
  // 20 and 30.
  const float right = std::clamp(picture.width - insets.getMaxX(), 0.0f, picture.width - left);
  const float bottom = std::clamp(picture.height - insets.origin.y - insets.size.height, 0.0f, picture.height - top);

  const Size& size = getContentSize();
  const Spans sourceX = sourceSpans(picture.width, left, right);
  // The insets count from the top but the vertical spans from the bottom, so the bottom cap comes
  // first.
  const Spans sourceY = sourceSpans(picture.height, bottom, top);
  const Spans destinationX = destinationSpans(size.width, left, right);
  const Spans destinationY = destinationSpans(size.height, bottom, top);
  const Color4B color = vertexColor(getDisplayedColor(), getDisplayedOpacity(), texture->hasPremultipliedAlpha());
  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) {
      const Rect destination(destinationX[column], destinationY[row], destinationX[column + 1] - destinationX[column],
                             destinationY[row + 1] - destinationY[row]);
      // Passes over slices with no area, such as the middle ones when the caps take up the whole
      // length.
      if (destination.size.width <= 0 || destination.size.height <= 0) continue;
      // A centre of no size still stretches its edge line of pixels.
      const Rect source(sourceX[column], sourceY[row], std::max(kHairline, sourceX[column + 1] - sourceX[column]),
                        std::max(kHairline, sourceY[row + 1] - sourceY[row]));
      geometry_.appendQuad(vertices_, source, destination, color);
    }
  }
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
  const std::vector<TexturedVertex>& vertices = getVertices();
  if (vertices.empty() || getDisplayedOpacity() == 0) return;
  if (NodeRenderer* nodes = NodeRenderer::from(renderer)) {
    nodes->drawTriangles(transform, getTexture(), vertices.data(), vertices.size(), blend_, nullptr);
  }
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  verticesDirty_ = true;
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  verticesDirty_ = true;
}

}  // namespace engine
