#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/CapturedFrame.h"
#include "engine/render/GLFunctions.h"
#include "engine/render/GLProgram.h"
#include "engine/resources/Texture2D.h"
#include "engine/scene/NodeRenderer.h"
#include "engine/scene/ShaderProgram.h"

namespace engine {

// Draws the node tree with OpenGL 3.3 core. A frame is recorded as the tree is visited: vertices
// go, already in design units, into one buffer, and each draw call either extends the last
// command (same texture, blend, program, clip and stencil state) or starts a new one. endFrame
// uploads the buffer once and replays the commands, changing only the GL state that differs from
// the command before. The GL context must be current whenever the renderer is used.
//
// Colours are premultiplied by alpha throughout: textures come premultiplied from the cache, the
// nodes give premultiplied vertex colours with a (1, 1 - src alpha) blend, and straight colours
// of untextured draws (primitives, colour layers) are premultiplied here so that they batch with
// the rest. Shader programs of the nodes get straight vertex colours and their own blend.
class GLRenderer : public NodeRenderer {
 public:
  // Null (logged) when the context lacks an entry point or the built-in program does not build.
  static std::unique_ptr<GLRenderer> create(GLFunctions::ProcAddress resolve);
  ~GLRenderer() override;

  // Where frames go: a framebuffer object (0 is the window's) and its size in pixels. The design
  // area fills it.
  void setTarget(GLuint framebuffer, int widthPixels, int heightPixels);
  void setClearColor(const Color4F& color) { clearColor_ = color; }

  void beginFrame(const Size& designSize) override;
  void drawSolidRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4F& color) override;
  void endFrame() override;

  void drawTriangles(const AffineTransform& nodeToWorld, const Texture2D* texture, const TexturedVertex* vertices,
                     size_t count, const BlendFunc& blend, const ShaderProgram* program) override;
  void drawShadedRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4F& color,
                      const ShaderProgram& program) override;
  void pushClipRect(const AffineTransform& nodeToWorld, const Rect& rect) override;
  void popClipRect() override;
  void beginStencil(float alphaThreshold, bool inverted) override;
  void beginStencilContent() override;
  void endStencil() override;

  // Waits until the GL has drawn everything sent so far (timing runs).
  void finish() const { gl_->finish(); }

  // The pixels of the target as the last frame left them.
  CapturedFrame captureFrame() const;

  struct FrameStats {
    size_t drawCalls = 0;
    size_t submissions = 0;  // draws the nodes asked for, before batching
    size_t vertices = 0;
    size_t textureUploads = 0;
  };
  const FrameStats& lastFrameStats() const { return lastStats_; }
  size_t textureCount() const { return textures_.size(); }

 private:
  static constexpr int kStencilLevels = 8;  // one stencil bit per nesting level

  struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
  };
  enum class StencilMode : uint8_t { Off, Write, Test };
  struct DrawState {
    GLuint texture = 0;
    BlendFunc blend;
    GLuint program = 0;
    float alphaThreshold = -1;  // fragments at or below it are dropped (stencil masks only)
    StencilMode stencil = StencilMode::Off;
    uint8_t stencilBits = 0;  // Write: the bit written; Test: the bits compared
    uint8_t stencilRef = 0;
    bool scissor = false;
    PixelRect scissorRect;
    bool operator==(const DrawState&) const = default;
  };
  struct Vertex {
    float x, y, u, v;
    uint8_t color[4];
  };
  struct TextureEntry {
    RefPtr<Texture2D> texture;
    GLuint id = 0;
    uint64_t version = 0;
    uint64_t lastFrame = 0;  // the frame that last drew it
  };
  struct ProgramEntry {
    RefPtr<ShaderProgram> source;
    GLProgram program;
    uint64_t uploadedVersion = UINT64_MAX;
    std::map<std::string, GLint> locations;
  };
  struct Command {
    DrawState state;
    GLint first = 0;
    GLsizei count = 0;
    uint8_t clearStencilBits = 0;  // nonzero: clears these bits instead of drawing
    ProgramEntry* custom = nullptr;
  };
  struct StencilLevel {
    uint8_t bit = 0;
    bool inverted = false;
    bool content = false;
    float alphaThreshold = 1;
  };

  explicit GLRenderer(std::unique_ptr<GLFunctions> gl);
  bool initialise();

  GLuint textureFor(const Texture2D& texture);
  ProgramEntry* programFor(const ShaderProgram& program);
  DrawState currentState() const;
  void record(const DrawState& state, ProgramEntry* custom, const AffineTransform& nodeToWorld,
              const TexturedVertex* vertices, size_t count, bool premultiplyColors);
  PixelRect toPixels(const AffineTransform& nodeToWorld, const Rect& rect) const;
  bool clippedAway() const;

  void replay();
  void apply(const DrawState& state, ProgramEntry* custom);
  void uploadUniforms(ProgramEntry& entry);
  void releaseUnused();

  std::unique_ptr<GLFunctions> gl_;
  GLProgram builtIn_;
  GLint builtInProjection_ = -1;
  GLint builtInAlphaThreshold_ = -1;
  GLuint whiteTexture_ = 0;
  GLuint vertexArray_ = 0;
  GLuint vertexBuffer_ = 0;
  size_t vertexBufferCapacity_ = 0;

  GLuint framebuffer_ = 0;
  int targetWidth_ = 1;
  int targetHeight_ = 1;
  Size designSize_{1, 1};
  Color4F clearColor_{0, 0, 0, 1};
  float projection_[16] = {};

  std::unordered_map<const Texture2D*, TextureEntry> textures_;
  std::unordered_map<const ShaderProgram*, std::unique_ptr<ProgramEntry>> programs_;

  // GL textures that commands of this frame still sample although their pixels have moved on
  // (a glyph atlas that grew between two labels); deleted once the frame is drawn.
  std::vector<GLuint> retiredTextures_;
  uint64_t frameNumber_ = 0;

  std::vector<Vertex> vertices_;
  std::vector<Command> commands_;
  std::vector<PixelRect> clipStack_;
  std::vector<StencilLevel> stencilStack_;
  int overflowedStencils_ = 0;

  // The GL state the last replayed command left, so that only differences are sent.
  DrawState applied_;
  ProgramEntry* appliedCustom_ = nullptr;
  bool appliedKnown_ = false;
  bool stencilStateStale_ = false;

  FrameStats stats_;
  FrameStats lastStats_;
};

}  // namespace engine
