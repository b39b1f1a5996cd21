/*
 * Keeps one list of OpenGL entry points and expands it twice, once into member declarations and
 * once into loading code, so both always cover the same functions. Each row gives a pointer type
 * from glcorearb.h, a member name and the string passed to the resolver. A caller needs a current
 * context, calls load with the platform's resolver, and uses the members once it has returned
 * true. A new entry point takes one new row, and a row removed here takes its member with it, so
 * remaining uses fail to compile.
 */
#pragma once

#include <GL/glcorearb.h>

namespace engine {

// The OpenGL 3.3 core entry points the renderer calls, resolved at run time through the platform's
// loader (SDL_GL_GetProcAddress, eglGetProcAddress), so that nothing links against libGL.
#define QUORVIN_GL_FUNCTIONS(X)                                                             \
  X(PFNGLGETSTRINGPROC, getString, "glGetString")                                           \
  X(PFNGLGETERRORPROC, getError, "glGetError")                                              \
  X(PFNGLVIEWPORTPROC, viewport, "glViewport")                                              \
  X(PFNGLCLEARCOLORPROC, clearColor, "glClearColor")                                        \
  X(PFNGLCLEARSTENCILPROC, clearStencil, "glClearStencil")                                  \
  X(PFNGLCLEARPROC, clear, "glClear")                                                       \
  X(PFNGLENABLEPROC, enable, "glEnable")                                                    \
  X(PFNGLDISABLEPROC, disable, "glDisable")                                                 \
  X(PFNGLBLENDFUNCPROC, blendFunc, "glBlendFunc")                                           \
  X(PFNGLSCISSORPROC, scissor, "glScissor")                                                 \
  X(PFNGLCOLORMASKPROC, colorMask, "glColorMask")                                           \
  X(PFNGLSTENCILFUNCPROC, stencilFunc, "glStencilFunc")                                     \
  X(PFNGLSTENCILOPPROC, stencilOp, "glStencilOp")                                           \
  X(PFNGLSTENCILMASKPROC, stencilMask, "glStencilMask")                                     \
  X(PFNGLREADPIXELSPROC, readPixels, "glReadPixels")                                        \
  X(PFNGLPIXELSTOREIPROC, pixelStorei, "glPixelStorei")                                     \
  X(PFNGLFINISHPROC, finish, "glFinish")                                                    \
  X(PFNGLGENTEXTURESPROC, genTextures, "glGenTextures")                                     \
  X(PFNGLDELETETEXTURESPROC, deleteTextures, "glDeleteTextures")                            \
  X(PFNGLBINDTEXTUREPROC, bindTexture, "glBindTexture")                                     \
  X(PFNGLTEXIMAGE2DPROC, texImage2D, "glTexImage2D")                                        \
  X(PFNGLTEXPARAMETERIPROC, texParameteri, "glTexParameteri")                               \
  X(PFNGLACTIVETEXTUREPROC, activeTexture, "glActiveTexture")                               \
  X(PFNGLGENBUFFERSPROC, genBuffers, "glGenBuffers")                                        \
  X(PFNGLDELETEBUFFERSPROC, deleteBuffers, "glDeleteBuffers")                               \
  X(PFNGLBINDBUFFERPROC, bindBuffer, "glBindBuffer")                                        \
  X(PFNGLBUFFERDATAPROC, bufferData, "glBufferData")                                        \
  X(PFNGLBUFFERSUBDATAPROC, bufferSubData, "glBufferSubData")                               \
  X(PFNGLGENVERTEXARRAYSPROC, genVertexArrays, "glGenVertexArrays")                         \
  X(PFNGLDELETEVERTEXARRAYSPROC, deleteVertexArrays, "glDeleteVertexArrays")                \
  X(PFNGLBINDVERTEXARRAYPROC, bindVertexArray, "glBindVertexArray")                         \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, enableVertexAttribArray, "glEnableVertexAttribArray") \
  X(PFNGLVERTEXATTRIBPOINTERPROC, vertexAttribPointer, "glVertexAttribPointer")             \
  X(PFNGLCREATESHADERPROC, createShader, "glCreateShader")                                  \
  X(PFNGLSHADERSOURCEPROC, shaderSource, "glShaderSource")                                  \
  X(PFNGLCOMPILESHADERPROC, compileShader, "glCompileShader")                               \
  X(PFNGLGETSHADERIVPROC, getShaderiv, "glGetShaderiv")                                     \
  X(PFNGLGETSHADERINFOLOGPROC, getShaderInfoLog, "glGetShaderInfoLog")                      \
  X(PFNGLDELETESHADERPROC, deleteShader, "glDeleteShader")                                  \
  X(PFNGLCREATEPROGRAMPROC, createProgram, "glCreateProgram")                               \
  X(PFNGLATTACHSHADERPROC, attachShader, "glAttachShader")                                  \
  X(PFNGLBINDATTRIBLOCATIONPROC, bindAttribLocation, "glBindAttribLocation")                \
  X(PFNGLLINKPROGRAMPROC, linkProgram, "glLinkProgram")                                     \
  X(PFNGLGETPROGRAMIVPROC, getProgramiv, "glGetProgramiv")                                  \
  X(PFNGLGETPROGRAMINFOLOGPROC, getProgramInfoLog, "glGetProgramInfoLog")                   \
  X(PFNGLDELETEPROGRAMPROC, deleteProgram, "glDeleteProgram")                               \
  X(PFNGLUSEPROGRAMPROC, useProgram, "glUseProgram")                                        \
  X(PFNGLGETUNIFORMLOCATIONPROC, getUniformLocation, "glGetUniformLocation")                \
  X(PFNGLUNIFORM1IPROC, uniform1i, "glUniform1i")                                           \
  X(PFNGLUNIFORM1FPROC, uniform1f, "glUniform1f")                                           \
  X(PFNGLUNIFORM2FPROC, uniform2f, "glUniform2f")                                           \
  X(PFNGLUNIFORM4FPROC, uniform4f, "glUniform4f")                                           \
  X(PFNGLUNIFORMMATRIX4FVPROC, uniformMatrix4fv, "glUniformMatrix4fv")                      \
  X(PFNGLDRAWARRAYSPROC, drawArrays, "glDrawArrays")                                        \
  X(PFNGLGENFRAMEBUFFERSPROC, genFramebuffers, "glGenFramebuffers")                         \
  X(PFNGLDELETEFRAMEBUFFERSPROC, deleteFramebuffers, "glDeleteFramebuffers")                \
  X(PFNGLBINDFRAMEBUFFERPROC, bindFramebuffer, "glBindFramebuffer")                         \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, framebufferRenderbuffer, "glFramebufferRenderbuffer") \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, checkFramebufferStatus, "glCheckFramebufferStatus")    \
  X(PFNGLGENRENDERBUFFERSPROC, genRenderbuffers, "glGenRenderbuffers")                      \
  X(PFNGLDELETERENDERBUFFERSPROC, deleteRenderbuffers, "glDeleteRenderbuffers")             \
  X(PFNGLBINDRENDERBUFFERPROC, bindRenderbuffer, "glBindRenderbuffer")                      \
  X(PFNGLRENDERBUFFERSTORAGEPROC, renderbufferStorage, "glRenderbufferStorage")

// A plain table of function pointers, filled by load and called through its members, as in
// gl.clear(GL_COLOR_BUFFER_BIT). It owns no context and no GL object: copying it copies addresses,
// and destroying it frees nothing. The members start as null, so calling one before load, or one
// that load reported missing, calls through a null pointer. ProcAddress is a bare function
// pointer, so the resolver can be a free function or a lambda without captures, but not one that
// captures state.
struct GLFunctions {
  using ProcAddress = void* (*)(const char* name);

// Turns one row into a declaration: the row for glClear becomes PFNGLCLEARPROC clear = nullptr; in
// the struct. The name parameter is unused here but has to stay, because the list passes three
// arguments to whichever macro it is given. The semicolon belongs to this macro, since the rows
// themselves have no separator between them.
#define QUORVIN_GL_MEMBER(type, member, name) type member = nullptr;
  // Declares the members in row order, so adding or moving a row changes the struct's layout and
  // all code that includes this header must be rebuilt. Two rows with the same member name fail to
  // compile as a redeclaration. A type that does not match its string does compile, because load
  // casts the address it gets, so both must describe the same GL function.
  QUORVIN_GL_FUNCTIONS(QUORVIN_GL_MEMBER)
#undef QUORVIN_GL_MEMBER

  // Resolves every entry point of the current context; false (logged with the missing name) when
  // one is absent.
  bool load(ProcAddress resolve);
};

}  // namespace engine
