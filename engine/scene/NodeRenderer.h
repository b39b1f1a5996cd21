#pragma once

#include <cstddef>

#include "engine/render/Renderer.h"
#include "engine/scene/BlendFunc.h"
#include "engine/scene/TexturedVertex.h"

namespace engine {

class ShaderProgram;
class Texture2D;

// The draw calls of the drawable nodes, on top of the Renderer that the Director drives. A renderer
// that draws them derives from this; one that does not (the NullRenderer) is still visited, and the
// nodes then only keep their geometry up to date.
//
// Geometry is always in node space with the node-to-world transform beside it. Clipping nests:
// every push or begin is matched by its pop or end in the same visit.
class NodeRenderer : public Renderer {
 public:
  // The node renderer behind `renderer`, or null when it draws only rectangles.
  static NodeRenderer* from(Renderer& renderer) { return dynamic_cast<NodeRenderer*>(&renderer); }

  // Triangles (count is a multiple of 3), textured when `texture` is given; `program`, when given,
  // replaces the default shader, with its uniforms.
  virtual void drawTriangles(const AffineTransform& nodeToWorld, const Texture2D* texture,
                             const TexturedVertex* vertices, size_t count, const BlendFunc& blend,
                             const ShaderProgram* program) = 0;
  // A filled rectangle drawn through a shader program of the node's (a colour layer with a shader).
  virtual void drawShadedRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4F& color,
                              const ShaderProgram& program) = 0;

  // Everything drawn until the matching pop is cut to the rectangle of node space (intersected with
  // the clip already in force).
  virtual void pushClipRect(const AffineTransform& nodeToWorld, const Rect& rect) = 0;
  virtual void popClipRect() = 0;

  // Stencil clipping: after beginStencil the stencil's tree is drawn into the mask only (a pixel
  // counts where its alpha is above `alphaThreshold`; 1 counts every drawn pixel); after
  // beginStencilContent the content is drawn where the mask is set (or, inverted, where it is not);
  // endStencil restores the outer mask.
  virtual void beginStencil(float alphaThreshold, bool inverted) = 0;
  virtual void beginStencilContent() = 0;
  virtual void endStencil() = 0;
};

}  // namespace engine
