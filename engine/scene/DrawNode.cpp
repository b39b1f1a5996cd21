/*
 * Turns each primitive into coloured triangles as soon as it is requested and keeps them in node
 * space. Polygons become fans, borders become segments, and segments become two triangles plus
 * round caps, so all of them end in addTriangle(). Drawing converts the kept list to byte-coloured
 * vertices and submits it as one untextured call. The kept colours are not changed by the node's
 * opacity, which is applied afresh on each draw.
 */
#include "engine/scene/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/scene/NodeRenderer.h"

namespace engine {
namespace {

uint8_t toByte(float channel) {
  return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
}

}  // namespace

DrawNode* DrawNode::create() {
  return engine::create<DrawNode>();
}

bool DrawNode::init() {
  return Node::init();
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
  triangles_.insert(triangles_.end(), {ColoredVertex{a, color}, ColoredVertex{b, color}, ColoredVertex{c, color}});
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  // Written as a negated test so that a NaN radius is rejected along with zero and negative ones.
  if (!(radius > 0)) return;
  const Vec2 delta = to - from;
  const float length = delta.length();
  // Along the segment and across it, each `radius` long; a zero-length segment is a dot.
  const Vec2 along = length > 0 ? delta * (radius / length) : Vec2(radius, 0);
  const Vec2 across(-along.y, along.x);
  addTriangle(from + across, from - across, to + across, color);
  addTriangle(to + across, from - across, to - across, color);
  // The half circle starts at `across`. For a segment pointing along +x that is 90 degrees, and
  // eight steps of 22.5 degrees sweep through 180 to 270, the back of `from`; negating the same
  // points gives the front of `to`.
  const float start = std::atan2(across.y, across.x);
  constexpr float kStep = static_cast<float>(M_PI) / kCapSegments;
  for (int i = 0; i < kCapSegments; ++i) {
    const float a0 = start + kStep * static_cast<float>(i);
    const float a1 = a0 + kStep;
    const Vec2 p0(std::cos(a0) * radius, std::sin(a0) * radius);
    const Vec2 p1(std::cos(a1) * radius, std::sin(a1) * radius);
    // The cap at `from` bulges backwards, the cap at `to` forwards.
    addTriangle(from, from + p0, from + p1, color);
    addTriangle(to, to - p0, to - p1, color);
  }
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
  drawPolygon(corners, 4, color, 0, color);
}

void DrawNode::drawPolygon(const Vec2* vertices, size_t count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
  if (!vertices || count < 3) return;
  if (fillColor.a > 0) {
    // A fan around the first vertex: four corners give (0, 1, 2) and (0, 2, 3).
    for (size_t i = 1; i + 1 < count; ++i) addTriangle(vertices[0], vertices[i], vertices[i + 1], fillColor);
  }
  if (borderWidth > 0 && borderColor.a > 0) {
    // The modulo closes the outline from the last vertex to the first. The width is passed as a
    // radius, so the border reaches that far to both sides of the edge, and the round ends fill
    // the corners.
    for (size_t i = 0; i < count; ++i) drawSegment(vertices[i], vertices[(i + 1) % count], borderWidth, borderColor);
  }
}

void DrawNode::clear() {
  triangles_.clear();
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform) {
  NodeRenderer* nodes = NodeRenderer::from(renderer);
  if (!nodes || triangles_.empty() || getDisplayedOpacity() == 0) return;
  const float opacity = getDisplayedOpacity() / 255.0f;
  drawn_.clear();
  drawn_.reserve(triangles_.size());
  for (const ColoredVertex& v : triangles_) {
    // Colours are straight, so opacity scales alpha alone: alpha 0.5 at displayed opacity 128
    // becomes the byte 64.
    drawn_.push_back(
        TexturedVertex{v.position, Vec2::ZERO,
                       Color4B(toByte(v.color.r), toByte(v.color.g), toByte(v.color.b), toByte(v.color.a * opacity))});
  }
  nodes->drawTriangles(transform, nullptr, drawn_.data(), drawn_.size(), blend_, nullptr);
}

}  // namespace engine
