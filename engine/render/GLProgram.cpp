/*
 * Turns a pair of shader sources into a linked GL program and ties the program's lifetime to a
 * movable object. build() runs both sources through compile(), attaches the results, fixes the
 * attribute slots and links; a failure on the way is logged and yields an object with id 0. That
 * id is the mark of ownership: a move hands it over and zeroes the source, so the program is
 * deleted once.
 */
#include "engine/render/GLProgram.h"

#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

GLuint compile(const GLFunctions& gl, GLenum kind, const std::string& source) {
  const GLuint shader = gl.createShader(kind);
  const char* text = source.c_str();
  const GLint length = static_cast<GLint>(source.size());
  gl.shaderSource(shader, 1, &text, &length);
  gl.compileShader(shader);
  GLint ok = GL_FALSE;
  gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint logLength = 0;
  gl.getShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
  // Holds at least one zeroed byte, so an empty log still prints as an empty string.
  std::vector<char> message(static_cast<size_t>(logLength > 1 ? logLength : 1), '\0');
  gl.getShaderInfoLog(shader, static_cast<GLsizei>(message.size()), nullptr, message.data());
  log(LogLevel::Error, "GL: %s shader does not compile: %s", kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
      message.data());
  gl.deleteShader(shader);
  return 0;
}

}  // namespace

GLProgram::GLProgram(GLProgram&& other) noexcept
    : gl_(std::exchange(other.gl_, nullptr)), id_(std::exchange(other.id_, 0)) {}

GLProgram& GLProgram::operator=(GLProgram&& other) noexcept {
  if (this != &other) {
    // The program held so far goes first, while gl_ still points to the functions it was made
    // with.
    if (id_) gl_->deleteProgram(id_);
    gl_ = std::exchange(other.gl_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

GLProgram::~GLProgram() {
  if (id_) gl_->deleteProgram(id_);
}

GLProgram GLProgram::build(const GLFunctions& gl, const std::string& vertexSource, const std::string& fragmentSource) {
  const GLuint vertex = compile(gl, GL_VERTEX_SHADER, vertexSource);
  // A failed vertex shader skips this compile, so the one test on fragment below covers both
  // failures.
  const GLuint fragment = vertex ? compile(gl, GL_FRAGMENT_SHADER, fragmentSource) : 0;
  if (!fragment) {
    if (vertex) gl.deleteShader(vertex);
    return {};
  }
  const GLuint program = gl.createProgram();
  gl.attachShader(program, vertex);
  gl.attachShader(program, fragment);
  // Moved after linkProgram, these calls would have no effect until another link.
  gl.bindAttribLocation(program, kPositionLocation, "a_position");
  gl.bindAttribLocation(program, kColorLocation, "a_color");
  gl.bindAttribLocation(program, kTexCoordLocation, "a_texCoord");
  gl.linkProgram(program);
  gl.deleteShader(vertex);  // flagged; freed with the program
  gl.deleteShader(fragment);
  GLint ok = GL_FALSE;
  gl.getProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint logLength = 0;
    gl.getProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<char> message(static_cast<size_t>(logLength > 1 ? logLength : 1), '\0');
    gl.getProgramInfoLog(program, static_cast<GLsizei>(message.size()), nullptr, message.data());
    log(LogLevel::Error, "GL: program does not link: %s", message.data());
    gl.deleteProgram(program);
    return {};
  }
  return GLProgram(gl, program);
}

}  // namespace engine
