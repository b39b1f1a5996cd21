/*
 * Records a frame's draws on the CPU and then plays them back to OpenGL in one pass. The draw
 * methods choose texture, program and blend, take clip and stencil state from currentState(), and
 * pass their vertices to record(), which fills vertices_ and commands_. endFrame() runs replay(),
 * where apply() compares each command with applied_, and then frees textures and programs nobody
 * else holds. Texture uploads and program builds happen while recording and reset appliedKnown_
 * because they move GL bindings. setTarget() belongs before a frame's clips, whose pixel
 * rectangles depend on its size.
 */
#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
out vec4 v_color;
out vec2 v_texCoord;
void main() {
  gl_Position = u_MVPMatrix * a_position;
  v_color = a_color;
  v_texCoord = a_texCoord;
}
)";

// Untextured draws sample a white texel, so one program serves every built-in draw.
constexpr const char* kFragmentSource = R"(#version 330 core
in vec4 v_color;
in vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
out vec4 fragColor;
void main() {
  vec4 color = texture(u_texture, v_texCoord) * v_color;
  if (color.a <= u_alphaThreshold) discard;
  fragColor = color;
}
)";

// Multiplies a colour byte by alpha and rounds: 200 at alpha 128 gives (25600 + 127) / 255 = 100,
// and alpha 255 leaves the channel unchanged. The product is computed as an int, so it does not
// wrap.
uint8_t scaled(uint8_t channel, uint8_t alpha) {
  return static_cast<uint8_t>((channel * alpha + 127) / 255);
}

uint8_t toByte(float value) {
  return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

}  // namespace

std::unique_ptr<GLRenderer> GLRenderer::create(GLFunctions::ProcAddress resolve) {
  auto gl = std::make_unique<GLFunctions>();
  if (!resolve || !gl->load(resolve)) return nullptr;
  std::unique_ptr<GLRenderer> renderer(new GLRenderer(std::move(gl)));
  // On failure the destructor deletes whatever initialise() had made so far and skips ids that are
  // still 0.
  if (!renderer->initialise()) return nullptr;
  return renderer;
}

GLRenderer::GLRenderer(std::unique_ptr<GLFunctions> gl) : gl_(std::move(gl)) {}

GLRenderer::~GLRenderer() {
  for (auto& [texture, entry] : textures_) gl_->deleteTextures(1, &entry.id);
  // Programs delete themselves through gl_, so they must go while it exists. builtIn_ follows as a
  // member: declared after gl_, it is destroyed before it.
  programs_.clear();
  if (whiteTexture_) gl_->deleteTextures(1, &whiteTexture_);
  if (vertexBuffer_) gl_->deleteBuffers(1, &vertexBuffer_);
  if (vertexArray_) gl_->deleteVertexArrays(1, &vertexArray_);
}

bool GLRenderer::initialise() {
  builtIn_ = GLProgram::build(*gl_, kVertexSource, kFragmentSource);
  if (!builtIn_.valid()) return false;
  builtInProjection_ = builtIn_.uniformLocation("u_MVPMatrix");
  builtInAlphaThreshold_ = builtIn_.uniformLocation("u_alphaThreshold");
  gl_->useProgram(builtIn_.id());
  gl_->uniform1i(builtIn_.uniformLocation("u_texture"), 0);

  const uint8_t white[4] = {255, 255, 255, 255};
  gl_->genTextures(1, &whiteTexture_);
  gl_->bindTexture(GL_TEXTURE_2D, whiteTexture_);
  gl_->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // GL's default minifying filter expects mipmaps; with this single level the texture would be
  // incomplete and would not sample as white.
  gl_->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  gl_->genVertexArrays(1, &vertexArray_);
  gl_->bindVertexArray(vertexArray_);
  gl_->genBuffers(1, &vertexBuffer_);
  gl_->bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  gl_->enableVertexAttribArray(GLProgram::kPositionLocation);
  // The vertex array object remembers these pointers together with the buffer bound at this
  // moment, so the buffer is bound first and replay() needs no attribute setup.
  gl_->vertexAttribPointer(GLProgram::kPositionLocation, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, x)));
  gl_->enableVertexAttribArray(GLProgram::kColorLocation);
  gl_->vertexAttribPointer(GLProgram::kColorLocation, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, color)));
  gl_->enableVertexAttribArray(GLProgram::kTexCoordLocation);
  gl_->vertexAttribPointer(GLProgram::kTexCoordLocation, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, u)));
  gl_->activeTexture(GL_TEXTURE0);
  gl_->pixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_->pixelStorei(GL_PACK_ALIGNMENT, 1);
  return gl_->getError() == GL_NO_ERROR;
}

void GLRenderer::setTarget(GLuint framebuffer, int widthPixels, int heightPixels) {
  framebuffer_ = framebuffer;
  targetWidth_ = std::max(widthPixels, 1);
  targetHeight_ = std::max(heightPixels, 1);
}

void GLRenderer::beginFrame(const Size& designSize) {
  // Both sizes are divisors, below and in toPixels(), so zero or a negative value becomes 1.
  designSize_ = Size(designSize.width > 0 ? designSize.width : 1, designSize.height > 0 ? designSize.height : 1);
  vertices_.clear();
  commands_.clear();
  clipStack_.clear();
  stencilStack_.clear();
  overflowedStencils_ = 0;
  stats_ = {};
  ++frameNumber_;
  // Design units to clip space: x 0..width, y 0..height onto -1..1 (column-major).
  std::fill(std::begin(projection_), std::end(projection_), 0.0f);
  // With a width of 800 the scale is 0.0025, so x = 0 lands on -1 and x = 800 on 2 - 1 = 1.
  projection_[0] = 2 / designSize_.width;
  projection_[5] = 2 / designSize_.height;
  projection_[10] = -1;
  projection_[12] = -1;
  projection_[13] = -1;
  projection_[15] = 1;
}

void GLRenderer::endFrame() {
  if (!clipStack_.empty() || !stencilStack_.empty()) {
    log(LogLevel::Warning, "GLRenderer: a frame ended with %zu clip and %zu stencil levels open", clipStack_.size(),
        stencilStack_.size());
  }
  // Commands hold texture ids and raw ProgramEntry pointers, so nothing they use may be freed
  // before this returns. The draw counts are also complete only afterwards, hence the later copy
  // to lastStats_.
  replay();
  if (!retiredTextures_.empty()) {
    gl_->deleteTextures(static_cast<GLsizei>(retiredTextures_.size()), retiredTextures_.data());
    retiredTextures_.clear();
  }
  lastStats_ = stats_;
  releaseUnused();
}

GLRenderer::DrawState GLRenderer::currentState() const {
  DrawState state;
  if (!clipStack_.empty()) {
    state.scissor = true;
    state.scissorRect = clipStack_.back();
  }
  // While the innermost level is still collecting its mask, draws write that level's bit and do
  // not test the outer masks; those count when content is drawn.
  if (!stencilStack_.empty() && !stencilStack_.back().content) {
    const StencilLevel& level = stencilStack_.back();
    state.stencil = StencilMode::Write;
    state.stencilBits = level.bit;
    // A threshold of 1 or more switches the alpha test off: no alpha is at or below -1, so the
    // built-in shader discards nothing.
    state.alphaThreshold = level.alphaThreshold < 1 ? level.alphaThreshold : -1;
    return state;
  }
  // Folds the open levels into one comparison. With bit 1 normal and bit 2 inverted, stencilBits
  // is 3 and stencilRef is 1, so a pixel passes where the first mask is set and the second is not.
  for (const StencilLevel& level : stencilStack_) {
    if (!level.content) continue;
    state.stencil = StencilMode::Test;
    state.stencilBits |= level.bit;
    if (!level.inverted) state.stencilRef |= level.bit;
  }
  return state;
}

bool GLRenderer::clippedAway() const {
  return !clipStack_.empty() && (clipStack_.back().width <= 0 || clipStack_.back().height <= 0);
}

void GLRenderer::drawSolidRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4F& color) {
  const Color4B c(toByte(color.r * color.a), toByte(color.g * color.a), toByte(color.b * color.a), toByte(color.a));
  const float x0 = rect.getMinX(), y0 = rect.getMinY(), x1 = rect.getMaxX(), y1 = rect.getMaxY();
  const TexturedVertex quad[6] = {{{x0, y0}, {0, 0}, c}, {{x1, y0}, {0, 0}, c}, {{x0, y1}, {0, 0}, c},
                                  {{x0, y1}, {0, 0}, c}, {{x1, y0}, {0, 0}, c}, {{x1, y1}, {0, 0}, c}};
  DrawState state = currentState();
  state.texture = whiteTexture_;
  state.blend = BlendFunc::premultiplied();
  record(state, nullptr, nodeToWorld, quad, 6, false);
}

void GLRenderer::drawTriangles(const AffineTransform& nodeToWorld, const Texture2D* texture,
                               const TexturedVertex* vertices, size_t count, const BlendFunc& blend,
                               const ShaderProgram* program) {
  // Vertices that do not complete a triangle are dropped, so 7 becomes 6. Left in, they would
  // shift the triangles of a draw merged behind them.
  count -= count % 3;
  if (!vertices || count == 0) return;
  DrawState state = currentState();
  state.texture = texture ? textureFor(*texture) : whiteTexture_;
  state.blend = blend;
  ProgramEntry* custom = program ? programFor(*program) : nullptr;
  if (program && !custom) return;  // does not build: logged once, drawn never
  if (custom) state.program = custom->program.id();
  // Straight colours without a texture become premultiplied ones, and batch with the rest.
  const bool premultiply = !texture && !custom && blend == BlendFunc::straightAlpha();
  if (premultiply) state.blend = BlendFunc::premultiplied();
  record(state, custom, nodeToWorld, vertices, count, premultiply);
}

void GLRenderer::drawShadedRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4F& color,
                                const ShaderProgram& program) {
  ProgramEntry* custom = programFor(program);
  if (!custom) return;
  const Color4B c(toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
  const float x0 = rect.getMinX(), y0 = rect.getMinY(), x1 = rect.getMaxX(), y1 = rect.getMaxY();
  // The v coordinate runs against y: it is 1 at y0 and 0 at y1, so the shader sees (0, 0) at the
  // upper left corner of an unrotated rectangle.
  const TexturedVertex quad[6] = {{{x0, y0}, {0, 1}, c}, {{x1, y0}, {1, 1}, c}, {{x0, y1}, {0, 0}, c},
                                  {{x0, y1}, {0, 0}, c}, {{x1, y0}, {1, 1}, c}, {{x1, y1}, {1, 0}, c}};
  DrawState state = currentState();
  state.texture = whiteTexture_;
  state.blend = BlendFunc::straightAlpha();
  state.program = custom->program.id();
  record(state, custom, nodeToWorld, quad, 6, false);
}

void GLRenderer::record(const DrawState& state, ProgramEntry* custom, const AffineTransform& nodeToWorld,
                        const TexturedVertex* vertices, size_t count, bool premultiplyColors) {
  ++stats_.submissions;
  if (clippedAway()) return;
  const auto first = static_cast<GLint>(vertices_.size());
  for (size_t i = 0; i < count; ++i) {
    const TexturedVertex& in = vertices[i];
    // Positions are transformed here and not in the shader, which lets draws of differently placed
    // nodes share one command.
    const Vec2 p = nodeToWorld.apply(in.position);
    Vertex out{p.x, p.y, in.texCoord.x, in.texCoord.y, {in.color.r, in.color.g, in.color.b, in.color.a}};
    if (premultiplyColors) {
      for (int c = 0; c < 3; ++c) out.color[c] = scaled(out.color[c], in.color.a);
    }
    vertices_.push_back(out);
  }
  Command* last = commands_.empty() ? nullptr : &commands_.back();
  // Only the latest command may grow, since joining an earlier one would change the drawing order.
  // Two matching quads in a row become one command with count 12; a stencil clear between them
  // keeps them apart.
  if (last && last->clearStencilBits == 0 && last->state == state && last->custom == custom &&
      last->first + last->count == first) {
    last->count += static_cast<GLsizei>(count);
    return;
  }
  commands_.push_back(Command{state, first, static_cast<GLsizei>(count), 0, custom});
}

GLRenderer::PixelRect GLRenderer::toPixels(const AffineTransform& nodeToWorld, const Rect& rect) const {
  const Rect world = nodeToWorld.apply(rect);  // bounding box of the turned rectangle
  const float sx = targetWidth_ / designSize_.width;
  const float sy = targetHeight_ / designSize_.height;
  // Edges are rounded, not sizes, so rectangles that touch in design units also touch in pixels.
  // At a scale of 2, x from 100 to 250 becomes pixel 200 with width 300. y stays bottom-up, as
  // glScissor expects.
  const int x0 = std::clamp(static_cast<int>(std::lround(world.getMinX() * sx)), 0, targetWidth_);
  const int y0 = std::clamp(static_cast<int>(std::lround(world.getMinY() * sy)), 0, targetHeight_);
  const int x1 = std::clamp(static_cast<int>(std::lround(world.getMaxX() * sx)), 0, targetWidth_);
  const int y1 = std::clamp(static_cast<int>(std::lround(world.getMaxY() * sy)), 0, targetHeight_);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// Stores the overlap with the clip below, so the top entry alone describes the whole nesting and a
// pop restores the outer clip. Outer x 100, width 200 and inner x 250, width 100 leave x 250,
// width 50. Without overlap a side becomes 0, and record() then drops the draws.
void GLRenderer::pushClipRect(const AffineTransform& nodeToWorld, const Rect& rect) {
  PixelRect clip = toPixels(nodeToWorld, rect);
  if (!clipStack_.empty()) {
    const PixelRect& outer = clipStack_.back();
    const int x0 = std::max(clip.x, outer.x), y0 = std::max(clip.y, outer.y);
    const int x1 = std::min(clip.x + clip.width, outer.x + outer.width);
    const int y1 = std::min(clip.y + clip.height, outer.y + outer.height);
    clip = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  }
  clipStack_.push_back(clip);
}

void GLRenderer::popClipRect() {
  if (clipStack_.empty()) {
    log(LogLevel::Warning, "GLRenderer: popClipRect without a clip");
    return;
  }
  clipStack_.pop_back();
}

void GLRenderer::beginStencil(float alphaThreshold, bool inverted) {
  const int depth = static_cast<int>(stencilStack_.size());
  if (depth >= kStencilLevels || overflowedStencils_ > 0) {
    // Deeper than the stencil has bits: the content is drawn unclipped and the stencil not at all.
    if (overflowedStencils_++ == 0)
      log(LogLevel::Warning, "GLRenderer: stencils nested deeper than %d", kStencilLevels);
    // A bit value of 0 marks a level without a mask: its mask draws change neither colour nor
    // stencil, and its content adds nothing to the comparison. It is pushed all the same so that
    // endStencil() finds its match.
    stencilStack_.push_back(StencilLevel{0, inverted, false, alphaThreshold});
    return;
  }
  // Depth 0 gets 1 and depth 2 gets 4. Stencils that follow each other at the same depth reuse the
  // bit, so it is cleared first, while the enclosing levels keep theirs.
  const auto bit = static_cast<uint8_t>(1u << depth);
  stencilStack_.push_back(StencilLevel{bit, inverted, false, alphaThreshold});
  Command clear;
  clear.state = currentState();
  clear.clearStencilBits = bit;
  commands_.push_back(clear);
}

void GLRenderer::beginStencilContent() {
  if (stencilStack_.empty()) return;
  // From here currentState() gives new draws a test instead of a write; draws already recorded
  // keep the state they were given.
  stencilStack_.back().content = true;
}

void GLRenderer::endStencil() {
  if (stencilStack_.empty()) {
    log(LogLevel::Warning, "GLRenderer: endStencil without a stencil");
    return;
  }
  if (stencilStack_.back().bit == 0) --overflowedStencils_;
  stencilStack_.pop_back();
}

GLuint GLRenderer::textureFor(const Texture2D& texture) {
  TextureEntry& entry = textures_[&texture];
  if (!entry.texture) {
    entry.texture = const_cast<Texture2D*>(&texture);  // kept alive while the GL copy exists
    gl_->genTextures(1, &entry.id);
    entry.version = UINT64_MAX;
  }
  if (entry.version != texture.getPixelsVersion()) {
    // A texture last drawn in an earlier frame keeps its id and is overwritten in place, as no
    // pending command refers to it.
    if (entry.lastFrame == frameNumber_) {
      // Earlier draws of this frame keep the pixels they were recorded with.
      retiredTextures_.push_back(entry.id);
      gl_->genTextures(1, &entry.id);
    }
    gl_->bindTexture(GL_TEXTURE_2D, entry.id);
    const GLint filter = texture.isLinearFilter() ? GL_LINEAR : GL_NEAREST;
    gl_->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl_->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl_->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.getPixelsWide(), texture.getPixelsHigh(), 0, GL_RGBA,
                    GL_UNSIGNED_BYTE, texture.getPixels().data());
    entry.version = texture.getPixelsVersion();
    appliedKnown_ = false;  // the binding moved
    ++stats_.textureUploads;
  }
  entry.lastFrame = frameNumber_;
  return entry.id;
}

GLRenderer::ProgramEntry* GLRenderer::programFor(const ShaderProgram& program) {
  auto found = programs_.find(&program);
  // A program that fails to build stays in the map as an invalid entry, so later draws get null
  // without compiling it again.
  if (found == programs_.end()) {
    auto entry = std::make_unique<ProgramEntry>();
    entry->source = const_cast<ShaderProgram*>(&program);
    entry->program = GLProgram::build(*gl_, program.getVertexSource(), program.getFragmentSource());
    if (entry->program.valid()) {
      gl_->useProgram(entry->program.id());
      gl_->uniform1i(entry->program.uniformLocation("u_texture"), 0);
      appliedKnown_ = false;
    }
    found = programs_.emplace(&program, std::move(entry)).first;
  }
  return found->second->program.valid() ? found->second.get() : nullptr;
}

void GLRenderer::replay() {
  gl_->bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gl_->viewport(0, 0, targetWidth_, targetHeight_);
  gl_->disable(GL_DEPTH_TEST);
  // glClear obeys the scissor and the write masks, which earlier drawing may have left narrowed,
  // so they are reset before the clear.
  gl_->disable(GL_SCISSOR_TEST);
  gl_->disable(GL_STENCIL_TEST);
  gl_->colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_->stencilMask(0xFF);
  gl_->clearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
  gl_->clearStencil(0);
  gl_->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  gl_->enable(GL_BLEND);
  appliedKnown_ = false;
  if (commands_.empty()) return;

  gl_->bindVertexArray(vertexArray_);
  gl_->bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  const size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > vertexBufferCapacity_) {
    vertexBufferCapacity_ = std::max(bytes, vertexBufferCapacity_ * 2);
    gl_->bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBufferCapacity_), nullptr, GL_STREAM_DRAW);
  }
  // Orphans last frame's storage so that the driver need not wait for it.
  gl_->bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBufferCapacity_), nullptr, GL_STREAM_DRAW);
  gl_->bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());

  for (const Command& command : commands_) {
    if (command.clearStencilBits) {
      DrawState state = command.state;
      state.stencil = StencilMode::Off;
      apply(state, appliedCustom_);  // the scissor limits the clear
      // The write mask confines the clear to this level's bit, so the enclosing masks survive it.
      gl_->stencilMask(command.clearStencilBits);
      gl_->clear(GL_STENCIL_BUFFER_BIT);
      stencilStateStale_ = true;  // the write mask moved
      continue;
    }
    apply(command.state, command.custom);
    gl_->drawArrays(GL_TRIANGLES, command.first, command.count);
    ++stats_.drawCalls;
  }
  stats_.vertices = vertices_.size();
  gl_->disable(GL_SCISSOR_TEST);
  gl_->disable(GL_STENCIL_TEST);
  gl_->colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Sends the parts of the wanted state that differ from applied_, then remembers the new state.
// With appliedKnown_ false nothing is assumed about GL and the comparisons are bypassed.
void GLRenderer::apply(const DrawState& state, ProgramEntry* custom) {
  const bool known = appliedKnown_;
  const GLuint program = custom ? custom->program.id() : builtIn_.id();
  if (!known || applied_.program != state.program || appliedCustom_ != custom) {
    // Uniform calls act on the program in use, so the switch comes before the uploads below.
    // Sending the projection with each switch to the built-in program also brings in a changed
    // design size.
    gl_->useProgram(program);
    if (!custom) gl_->uniformMatrix4fv(builtInProjection_, 1, GL_FALSE, projection_);
  }
  if (custom) uploadUniforms(*custom);
  if (!custom && (!known || applied_.alphaThreshold != state.alphaThreshold || applied_.program != state.program)) {
    gl_->uniform1f(builtInAlphaThreshold_, state.alphaThreshold);
  }
  if (!known || applied_.texture != state.texture) gl_->bindTexture(GL_TEXTURE_2D, state.texture);
  if (!known || applied_.blend != state.blend) {
    gl_->blendFunc(static_cast<GLenum>(state.blend.src), static_cast<GLenum>(state.blend.dst));
  }
  if (!known || applied_.scissor != state.scissor || applied_.scissorRect != state.scissorRect) {
    if (state.scissor) {
      gl_->enable(GL_SCISSOR_TEST);
      gl_->scissor(state.scissorRect.x, state.scissorRect.y, state.scissorRect.width, state.scissorRect.height);
    } else {
      gl_->disable(GL_SCISSOR_TEST);
    }
  }
  // A stencil clear moves the write mask without recording it in applied_, so equal fields alone
  // do not prove that GL is up to date.
  if (!known || stencilStateStale_ || applied_.stencil != state.stencil || applied_.stencilBits != state.stencilBits ||
      applied_.stencilRef != state.stencilRef) {
    stencilStateStale_ = false;
    switch (state.stencil) {
      case StencilMode::Off:
        gl_->disable(GL_STENCIL_TEST);
        gl_->colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        break;
      case StencilMode::Write:
        gl_->enable(GL_STENCIL_TEST);
        gl_->colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl_->stencilMask(state.stencilBits);
        // Mask draws pass everywhere and store their bit through GL_REPLACE, with colour writes
        // off so that they stay invisible. Fragments the shader discards leave the bit as the
        // clear left it.
        gl_->stencilFunc(GL_ALWAYS, state.stencilBits, state.stencilBits);
        gl_->stencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        break;
      case StencilMode::Test:
        gl_->enable(GL_STENCIL_TEST);
        gl_->colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl_->stencilMask(0);
        // Passes where the stored value and stencilRef agree on the bits in stencilBits. With bits
        // 3 and reference 1, a stored 5 passes because 5 & 3 is 1, and a stored 3 fails.
        gl_->stencilFunc(GL_EQUAL, state.stencilRef, state.stencilBits);
        gl_->stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        break;
    }
  }
  applied_ = state;
  appliedCustom_ = custom;
  appliedKnown_ = true;
}

void GLRenderer::uploadUniforms(ProgramEntry& entry) {
  if (entry.uploadedVersion == UINT64_MAX) {
    gl_->uniformMatrix4fv(entry.program.uniformLocation("u_MVPMatrix"), 1, GL_FALSE, projection_);
  }
  // Values are read during replay, not when a draw is recorded, so the draws of one program within
  // a frame share the values it holds at endFrame(). An unchanged version needs no upload, as GL
  // keeps uniforms per program.
  if (entry.uploadedVersion == entry.source->getUniformsVersion()) return;
  for (const auto& [name, uniform] : entry.source->getUniforms()) {
    auto location = entry.locations.find(name);
    if (location == entry.locations.end()) {
      // Locations are looked up once per name. A name the shader does not use is cached as -1,
      // which GL's uniform calls ignore.
      location = entry.locations.emplace(name, entry.program.uniformLocation(name.c_str())).first;
    }
    const auto& v = uniform.values;
    switch (uniform.type) {
      case ShaderProgram::Uniform::Type::Float:
        gl_->uniform1f(location->second, v[0]);
        break;
      case ShaderProgram::Uniform::Type::Vec2:
        gl_->uniform2f(location->second, v[0], v[1]);
        break;
      case ShaderProgram::Uniform::Type::Vec4:
        gl_->uniform4f(location->second, v[0], v[1], v[2], v[3]);
        break;
    }
  }
  entry.uploadedVersion = entry.source->getUniformsVersion();
}

void GLRenderer::releaseUnused() {
  // A texture or program only the renderer still holds can never be drawn again.
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A count of 1 is the reference the entry itself holds. The id is a plain number, so the GL
    // texture is deleted by hand, whereas erasing a program entry below deletes its program
    // through the GLProgram destructor.
    if (it->second.texture->getReferenceCount() == 1) {
      gl_->deleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = programs_.begin(); it != programs_.end();) {
    if (it->second->source->getReferenceCount() == 1) {
      if (appliedCustom_ == it->second.get()) appliedKnown_ = false;
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
}

CapturedFrame GLRenderer::captureFrame() const {
  CapturedFrame frame;
  frame.width = targetWidth_;
  frame.height = targetHeight_;
  const size_t row = static_cast<size_t>(targetWidth_) * 4;
  std::vector<uint8_t> bottomUp(row * targetHeight_);
  gl_->bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  gl_->readPixels(0, 0, targetWidth_, targetHeight_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  frame.pixels.resize(bottomUp.size());
  for (int y = 0; y < targetHeight_; ++y) {
    // GL delivers the bottom row first and the copy reverses that: with a height of 3, output row
    // 0 comes from row 2.
    std::copy_n(bottomUp.data() + (targetHeight_ - 1 - y) * row, row, frame.pixels.data() + y * row);
  }
  // Alpha is the fourth byte of each pixel. Whatever blending left there is replaced by 255, so
  // the image is opaque.
  for (size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
  return frame;
}

}  // namespace engine
