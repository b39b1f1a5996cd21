/*
 * Shows part of a sprite's picture, either as a bar or as a sector swept around a midpoint.
 * Setters store their value and mark the vertices dirty; the next getVertices or draw rebuilds
 * them once. The shape is worked out in a unit square, (0, 0) at the lower left, and vertexAt maps
 * it to the sprite's box, texture coordinates and the timer's own displayed colour.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/resources/Texture2D.h"
#include "engine/scene/NodeRenderer.h"

namespace engine {
namespace {

constexpr float kTwoPi = static_cast<float>(2 * M_PI);

Vec2 clampUnit(const Vec2& v) {
  return {std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f)};
}

// The clockwise angle from straight up of the direction from `from` to `to`, in [0, 2π).
float clockwiseAngle(const Vec2& from, const Vec2& to) {
  // The arguments are swapped from the usual y, x, which puts zero at straight up and turns
  // clockwise: right is a quarter turn, left comes out negative and is lifted to three quarters.
  const float angle = std::atan2(to.x - from.x, to.y - from.y);
  return angle < 0 ? angle + kTwoPi : angle;
}

// Where the ray from `origin` at the clockwise angle leaves the unit square.
Vec2 exitPoint(const Vec2& origin, float angle) {
  // The nearest edge ahead wins. From (0.5, 0.5) at a quarter turn the direction is (1, 0), so t
  // is 0.5 and the exit is (1, 0.5). Components near zero are skipped, as they would divide by
  // almost nothing.
  const Vec2 direction(std::sin(angle), std::cos(angle));
  float t = INFINITY;
  if (direction.x > 1e-6f) t = std::min(t, (1 - origin.x) / direction.x);
  if (direction.x < -1e-6f) t = std::min(t, -origin.x / direction.x);
  if (direction.y > 1e-6f) t = std::min(t, (1 - origin.y) / direction.y);
  if (direction.y < -1e-6f) t = std::min(t, -origin.y / direction.y);
  if (!std::isfinite(t)) t = 0;
  return clampUnit(origin + direction * t);
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  return engine::create<ProgressTimer>(sprite);
}

bool ProgressTimer::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool ProgressTimer::init(Sprite* sprite) {
  if (!sprite) {
    log(LogLevel::Error, "ProgressTimer: no sprite given");
    return false;
  }
  if (!init()) return false;
  setSprite(sprite);
  return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
  sprite_ = sprite;
  // The size is taken here, so a later change of the sprite's size needs another call.
  setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
  verticesDirty_ = true;
}

void ProgressTimer::setType(Type type) {
  type_ = type;
  verticesDirty_ = true;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
  midpoint_ = clampUnit(midpoint);
  verticesDirty_ = true;
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
  barChangeRate_ = clampUnit(rate);
  verticesDirty_ = true;
}

void ProgressTimer::setReverseDirection(bool reverse) {
  reverse_ = reverse;
  verticesDirty_ = true;
}

void ProgressTimer::setPercentage(float percentage) {
  // NaN passes through clamp and never equals the stored value, so it is turned into 0 first.
  const float clamped = std::isnan(percentage) ? 0 : std::clamp(percentage, 0.0f, 100.0f);
  if (clamped == percentage_) return;
  percentage_ = clamped;
  verticesDirty_ = true;
}

const std::vector<TexturedVertex>& ProgressTimer::getVertices() const {
  if (verticesDirty_) rebuildVertices();
  return vertices_;
}

// Needs a sprite with a texture, which rebuildVertices checks before building. For a box at (10,
// 20) sized 100 by 50, unit (0.5, 1) lands on (60, 70).
TexturedVertex ProgressTimer::vertexAt(const Vec2& unit) const {
  const FrameGeometry& geometry = sprite_->getFrameGeometry();
  const Rect& box = geometry.trimmedBox();
  const Vec2 point(box.getMinX() + unit.x * box.size.width, box.getMinY() + unit.y * box.size.height);
  const bool premultiplied = sprite_->getTexture()->hasPremultipliedAlpha();
  return {point, geometry.texCoordAt(point), vertexColor(getDisplayedColor(), getDisplayedOpacity(), premultiplied)};
}

void ProgressTimer::rebuildVertices() const {
  vertices_.clear();
  // Cleared before the early return, so that an empty result is cached too.
  verticesDirty_ = false;
  if (!sprite_ || !sprite_->getTexture() || percentage_ <= 0) return;
  if (type_ == Type::Bar) {
    buildBar();
  } else {
    buildRadial();
  }
}

void ProgressTimer::buildBar() const {
  const float alpha = percentage_ / 100;
  // Along an axis of rate 1 the shown extent is alpha; of rate 0, everything.
  const Vec2 extent(1 - barChangeRate_.x + alpha * barChangeRate_.x, 1 - barChangeRate_.y + alpha * barChangeRate_.y);
  // At 25 percent, rate (1, 0) and midpoint (0, 0.5), x runs from -0.125 to 0.125 and slides to 0
  // to 0.25, while y stays 0 to 1.
  Vec2 low = midpoint_ - extent * 0.5f;
  Vec2 high = midpoint_ + extent * 0.5f;
  // Slide the extent back inside the picture, so that a midpoint on an edge grows from that edge.
  if (low.x < 0) high.x -= low.x, low.x = 0;
  // The overshoot is read from high before high is reset, so this order matters. The extent is at
  // most 1, so the slide cannot push the low side out.
  if (high.x > 1) low.x -= high.x - 1, high.x = 1;
  if (low.y < 0) high.y -= low.y, low.y = 0;
  if (high.y > 1) low.y -= high.y - 1, high.y = 1;
  const TexturedVertex bottomLeft = vertexAt(low);
  const TexturedVertex bottomRight = vertexAt(Vec2(high.x, low.y));
  const TexturedVertex topLeft = vertexAt(Vec2(low.x, high.y));
  const TexturedVertex topRight = vertexAt(high);
  vertices_.insert(vertices_.end(), {bottomLeft, bottomRight, topLeft, topLeft, bottomRight, topRight});
}

// At 30 percent around the centre the sweep is 108 degrees: the boundary is (0.5, 1), the corner
// (1, 1) at 45 degrees and the exit near (1, 0.34), which makes two triangles.
void ProgressTimer::buildRadial() const {
  const float sweep = kTwoPi * percentage_ / 100;
  // Boundary points of the shown sector in sweep order, starting straight above the midpoint.
  std::vector<Vec2> boundary;
  boundary.push_back(Vec2(midpoint_.x, 1));
  const Vec2 corners[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  std::vector<std::pair<float, Vec2>> swept;
  for (const Vec2& corner : corners) {
    float angle = clockwiseAngle(midpoint_, corner);
    // Mirrors the angle so that the corners sort in counterclockwise order: (0, 1) seen from the
    // centre goes from 315 degrees to 45.
    if (reverse_) angle = angle == 0 ? 0 : kTwoPi - angle;
    if (angle > 0 && angle < sweep) swept.emplace_back(angle, corner);
  }
  std::sort(swept.begin(), swept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [angle, corner] : swept) boundary.push_back(corner);
  // A full turn closes on the exact starting point, since rounding could let the ray end beside
  // it.
  boundary.push_back(percentage_ >= 100 ? boundary.front() : exitPoint(midpoint_, reverse_ ? -sweep : sweep));
  const TexturedVertex centre = vertexAt(midpoint_);
  for (size_t i = 0; i + 1 < boundary.size(); ++i) {
    vertices_.insert(vertices_.end(), {centre, vertexAt(boundary[i]), vertexAt(boundary[i + 1])});
  }
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform) {
  const std::vector<TexturedVertex>& vertices = getVertices();
  // Vertices exist only when there is a sprite, so sprite_ needs no check below.
  if (vertices.empty() || getDisplayedOpacity() == 0) return;
  if (NodeRenderer* nodes = NodeRenderer::from(renderer)) {
    nodes->drawTriangles(transform, sprite_->getTexture(), vertices.data(), vertices.size(), sprite_->getBlendFunc(),
                         nullptr);
  }
}

// Colour and opacity are baked into the vertices, so a change of either calls for a rebuild.
void ProgressTimer::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  verticesDirty_ = true;
}

void ProgressTimer::updateDisplayedOpacity(uint8_t parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  verticesDirty_ = true;
}

}  // namespace engine
