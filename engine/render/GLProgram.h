#pragma once

#include <string>

#include "engine/render/GLFunctions.h"

namespace engine {

// A linked GL program, deleted with the object. The renderer's vertex attributes are bound to
// fixed locations before linking (a_position 0, a_color 1, a_texCoord 2), so sources with or
// without layout qualifiers read the same buffer.
class GLProgram {
 public:
  static constexpr GLuint kPositionLocation = 0;
  static constexpr GLuint kColorLocation = 1;
  static constexpr GLuint kTexCoordLocation = 2;

  GLProgram() = default;
  GLProgram(const GLProgram&) = delete;
  GLProgram& operator=(const GLProgram&) = delete;
  GLProgram(GLProgram&& other) noexcept;
  GLProgram& operator=(GLProgram&& other) noexcept;
  ~GLProgram();

  // Compiles and links; an invalid program (logged with the compiler's message) on failure.
  static GLProgram build(const GLFunctions& gl, const std::string& vertexSource, const std::string& fragmentSource);

  bool valid() const { return id_ != 0; }
  GLuint id() const { return id_; }
  GLint uniformLocation(const char* name) const { return gl_ ? gl_->getUniformLocation(id_, name) : -1; }

 private:
  GLProgram(const GLFunctions& gl, GLuint id) : gl_(&gl), id_(id) {}

  const GLFunctions* gl_ = nullptr;
  GLuint id_ = 0;
};

}  // namespace engine
