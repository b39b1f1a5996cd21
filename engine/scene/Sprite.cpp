/*
 * Draws one sprite frame as a single quad over the trimmed part of its picture. Each way of
 * creating a sprite with a picture ends in initWithSpriteFrame(), and each later change of picture
 * in setSpriteFrame(SpriteFrame*), which updates frame, geometry, blend and content size together.
 * The quad is cached: a new frame, colour or opacity marks it dirty, and getVertices() rebuilds it
 * on demand.
 */
#include "engine/scene/Sprite.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/Texture2D.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/NodeRenderer.h"

namespace engine {
namespace {

// create() for the init overloads that Create.h cannot tell apart.
template <typename Init>
Sprite* makeSprite(Init init) {
  // The new object starts with one reference. A failed init releases it here; success hands it to
  // the autorelease pool, so a caller must retain the sprite, or add it to a parent, to keep it.
  auto* sprite = new (std::nothrow) Sprite();
  if (!sprite) return nullptr;
  if (!init(*sprite)) {
    sprite->release();
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

Rect wholeTexture(const Texture2D& texture) {
  return Rect(0, 0, static_cast<float>(texture.getPixelsWide()), static_cast<float>(texture.getPixelsHigh()));
}

}  // namespace

Sprite* Sprite::create() {
  return makeSprite([](Sprite& s) { return s.init(); });
}

Sprite* Sprite::create(const std::string& filename) {
  // The lambda refers to the caller's arguments, so makeSprite() must call it before returning and
  // not keep it.
  return makeSprite([&](Sprite& s) { return s.initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
  return makeSprite([&](Sprite& s) { return s.initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  return makeSprite([&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
  return makeSprite([&](Sprite& s) { return s.initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return makeSprite([&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
  return makeSprite([&](Sprite& s) { return s.initWithSpriteFrameName(frameName); });
}

// Leaves the sprite without a frame, a valid state in which it draws nothing until it is given a
// picture.
bool Sprite::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool Sprite::initWithFile(const std::string& filename) {
  Texture2D* texture = TextureCache::getInstance()->addImage(filename);
  if (!texture) {
    log(LogLevel::Error, "Sprite: no picture \"%s\"", filename.c_str());
    return false;
  }
  return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
  Texture2D* texture = TextureCache::getInstance()->addImage(filename);
  if (!texture) {
    log(LogLevel::Error, "Sprite: no picture \"%s\"", filename.c_str());
    return false;
  }
  return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
  // Caught here because wholeTexture() needs a real texture to measure.
  if (!texture) return false;
  return initWithTexture(texture, wholeTexture(*texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
  if (!texture) {
    log(LogLevel::Error, "Sprite: no texture given");
    return false;
  }
  return initWithSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  // setSpriteFrame() passes over such a frame silently, so without this test init would report
  // success for a sprite with no picture.
  if (!frame || !frame->getTexture()) {
    log(LogLevel::Error, "Sprite: no sprite frame given");
    return false;
  }
  if (!init()) return false;
  setSpriteFrame(frame);
  return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!frame) {
    log(LogLevel::Error, "Sprite: no sprite frame \"%s\"", frameName.c_str());
    return false;
  }
  return initWithSpriteFrame(frame);
}

// A null frame, or one without a texture, leaves the sprite as it is. Any other resizes the node
// to the frame's original, untrimmed size, replacing a content size set before.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame || !frame->getTexture()) return;
  frame_ = frame;
  geometry_ = FrameGeometry(*frame);
  // Unless customBlend_ is set, the blend follows the texture: premultiplied colours drawn with
  // straight-alpha blending would be multiplied by alpha twice and come out too dark.
  if (!customBlend_) {
    blend_ = frame->getTexture()->hasPremultipliedAlpha() ? BlendFunc::premultiplied() : BlendFunc::straightAlpha();
  }
  setContentSize(frame->getOriginalSize());
  verticesDirty_ = true;
}

// An unknown name is logged and keeps the present picture.
bool Sprite::setSpriteFrame(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!frame) {
    log(LogLevel::Error, "Sprite: no sprite frame \"%s\"", frameName.c_str());
    return false;
  }
  setSpriteFrame(frame);
  return true;
}

// The new frame covers the whole texture, so a rectangle chosen earlier is lost. Null is ignored.
void Sprite::setTexture(Texture2D* texture) {
  if (texture) setSpriteFrame(SpriteFrame::createWithTexture(texture, wholeTexture(*texture)));
}

// Cuts a new frame from the present texture, so the rectangle counts from the texture's origin and
// not from the current rectangle. It does nothing while there is no texture.
void Sprite::setTextureRect(const Rect& rect) {
  if (Texture2D* texture = getTexture()) setSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

const Rect& Sprite::getTextureRect() const {
  return frame_ ? frame_->getRect() : Rect::ZERO;
}

const std::vector<TexturedVertex>& Sprite::getVertices() const {
  if (verticesDirty_) rebuildVertices();
  return vertices_;
}

void Sprite::rebuildVertices() const {
  vertices_.clear();
  // Cleared before the texture test, so that a sprite without a picture is not rebuilt at each
  // call; a new frame sets it again.
  verticesDirty_ = false;
  Texture2D* texture = getTexture();
  if (!texture) return;
  const Color4B color = vertexColor(getDisplayedColor(), getDisplayedOpacity(), texture->hasPremultipliedAlpha());
  const Rect& box = geometry_.trimmedBox();
  // One box is both source and destination, so the trimmed part is drawn unscaled at its place in
  // the original picture. A box of 60 by 40 at (20, 30) gives a quad from (20, 30) to (80, 70).
  geometry_.appendQuad(vertices_, box, box, color);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
  const std::vector<TexturedVertex>& vertices = getVertices();
  // A sprite with no picture or no opacity sends nothing to the renderer.
  if (vertices.empty() || getDisplayedOpacity() == 0) return;
  if (NodeRenderer* nodes = NodeRenderer::from(renderer)) {
    nodes->drawTriangles(transform, getTexture(), vertices.data(), vertices.size(), blend_, nullptr);
  }
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
  // Runs first to work out the displayed colour, which the next rebuild reads.
  Node::updateDisplayedColor(parentColor);
  verticesDirty_ = true;
}

void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  verticesDirty_ = true;
}

}  // namespace engine
