// The OpenGL 3.3 calls the window makes, looked up in the current context
// (nothing links against a GL library).
#pragma once

#include <SDL_opengl.h>

namespace machine {

// F(return type, name without "gl", parameters...) for each call.
#define BUMPSHOW_GL_FUNCTIONS(F)                                                                  \
  F(const GLubyte*, GetString, GLenum)                                                            \
  F(void, Viewport, GLint, GLint, GLsizei, GLsizei)                                               \
  F(void, ClearColor, GLfloat, GLfloat, GLfloat, GLfloat)                                         \
  F(void, Clear, GLbitfield)                                                                      \
  F(void, PixelStorei, GLenum, GLint)                                                             \
  F(void, GenTextures, GLsizei, GLuint*)                                                          \
  F(void, DeleteTextures, GLsizei, const GLuint*)                                                 \
  F(void, BindTexture, GLenum, GLuint)                                                            \
  F(void, TexParameteri, GLenum, GLenum, GLint)                                                   \
  F(void, TexImage2D, GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) \
  F(void, TexSubImage2D, GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,           \
    const void*)                                                                                  \
  F(void, ActiveTexture, GLenum)                                                                  \
  F(GLuint, CreateShader, GLenum)                                                                 \
  F(void, ShaderSource, GLuint, GLsizei, const GLchar* const*, const GLint*)                      \
  F(void, CompileShader, GLuint)                                                                  \
  F(void, GetShaderiv, GLuint, GLenum, GLint*)                                                    \
  F(void, GetShaderInfoLog, GLuint, GLsizei, GLsizei*, GLchar*)                                   \
  F(void, DeleteShader, GLuint)                                                                   \
  F(GLuint, CreateProgram)                                                                        \
  F(void, AttachShader, GLuint, GLuint)                                                           \
  F(void, LinkProgram, GLuint)                                                                    \
  F(void, GetProgramiv, GLuint, GLenum, GLint*)                                                   \
  F(void, GetProgramInfoLog, GLuint, GLsizei, GLsizei*, GLchar*)                                  \
  F(void, DeleteProgram, GLuint)                                                                  \
  F(void, UseProgram, GLuint)                                                                     \
  F(GLint, GetUniformLocation, GLuint, const GLchar*)                                             \
  F(void, Uniform1i, GLint, GLint)                                                                \
  F(void, Uniform2i, GLint, GLint, GLint)                                                         \
  F(void, Uniform1f, GLint, GLfloat)                                                              \
  F(void, Uniform1fv, GLint, GLsizei, const GLfloat*)                                             \
  F(void, GenFramebuffers, GLsizei, GLuint*)                                                      \
  F(void, DeleteFramebuffers, GLsizei, const GLuint*)                                             \
  F(void, BindFramebuffer, GLenum, GLuint)                                                        \
  F(void, FramebufferTexture2D, GLenum, GLenum, GLenum, GLuint, GLint)                            \
  F(GLenum, CheckFramebufferStatus, GLenum)                                                       \
  F(void, GenVertexArrays, GLsizei, GLuint*)                                                      \
  F(void, DeleteVertexArrays, GLsizei, const GLuint*)                                             \
  F(void, BindVertexArray, GLuint)                                                                \
  F(void, DrawArrays, GLenum, GLint, GLsizei)

// The GL calls as members, so that gl.Clear(...) calls glClear. All are null until Load has run,
// and after a Load that returns false some may still be, so none should be called then. On some
// platforms the addresses hold only for the context that was current during Load; a new context
// needs a Load of its own.
struct GlFunctions {
// Turns an entry into a member: F(void, Clear, GLbitfield) becomes void(APIENTRY*
// Clear)(GLbitfield) = nullptr. An entry without parameters, such as CreateProgram, leaves the
// brackets empty. APIENTRY is the calling convention of GL, which differs from the default on
// 32-bit Windows; the cast in Load has to name it too, or the types would not match.
#define BUMPSHOW_GL_POINTER(result, name, ...) result(APIENTRY* name)(__VA_ARGS__) = nullptr;
  // Load runs the same list through its own macro, so a call added there gets both its member and
  // its lookup, and the two cannot drift apart. The types in an entry must be exactly those of the
  // GL call: the address is cast to them, so the compiler cannot notice a wrong one. The name must
  // be GL's without the prefix, since Load puts "gl" in front of it to find the call.
  BUMPSHOW_GL_FUNCTIONS(BUMPSHOW_GL_POINTER)
#undef BUMPSHOW_GL_POINTER

  // Looks every call up in the current context; false when one is missing.
  bool Load();
};

// Whether an OpenGL of this GL_RENDERER name rasterizes in software.
bool IsSoftwareRasterizer(const char* renderer);

}  // namespace machine
