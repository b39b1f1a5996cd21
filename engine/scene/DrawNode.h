#pragma once

#include <vector>

#include "engine/base/Color4F.h"
#include "engine/scene/BlendFunc.h"
#include "engine/scene/Node.h"
#include "engine/scene/TexturedVertex.h"

namespace engine {

// Primitives in node space, kept until clear(): segments with round ends, filled rectangles and
// filled polygons (convex, or at least star-shaped around their first vertex) with an optional
// border. Colours are straight (not premultiplied); the node's displayed opacity fades them all.
class DrawNode : public Node {
 public:
  static constexpr int kCapSegments = 8;  // triangles per half-circle end of a segment

  static DrawNode* create();
  bool init() override;

  // A segment `radius` thick on each side of the line (so 2 × radius wide).
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawPolygon(const Vec2* vertices, size_t count, const Color4F& fillColor, float borderWidth,
                   const Color4F& borderColor);
  void drawSolidPoly(const Vec2* vertices, size_t count, const Color4F& color) {
    drawPolygon(vertices, count, color, 0, color);
  }
  void clear();

  struct ColoredVertex {
    Vec2 position;
    Color4F color;
  };
  // Every triangle drawn so far, three vertices each.
  const std::vector<ColoredVertex>& getTriangles() const { return triangles_; }

  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void draw(Renderer& renderer, const AffineTransform& transform) override;

 private:
  void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);

  std::vector<ColoredVertex> triangles_;
  std::vector<TexturedVertex> drawn_;  // reused for the renderer
  BlendFunc blend_ = BlendFunc::straightAlpha();
};

}  // namespace engine
