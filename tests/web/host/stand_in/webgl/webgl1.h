// In place of Emscripten's <webgl/webgl1.h> on the host: the WebGL calls
// webgl_draw.cpp makes, with WebGL's own types and values, answered by
// recording_webgl.cpp.
#pragma once

#include <cstddef>

extern "C" {

using GLenum = unsigned int;
using GLbitfield = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLsizeiptr = long;
using GLboolean = unsigned char;
using GLfloat = float;
using GLchar = char;

// Unscoped with GLenum beneath, so the constants pass as arguments, serve as case labels and
// convert to GLint without a cast. The values matter as well as the names: drawArrays is recorded
// with its mode as a number.
enum : GLenum {
    GL_FALSE = 0,
    GL_TRUE = 1,
    GL_TRIANGLES = 0x0004,
    GL_CULL_FACE = 0x0B44,
    GL_DEPTH_TEST = 0x0B71,
    GL_STENCIL_TEST = 0x0B90,
    GL_BLEND = 0x0BE2,
    GL_FLOAT = 0x1406,
    GL_ARRAY_BUFFER = 0x8892,
    GL_STREAM_DRAW = 0x88E0,
    GL_FRAGMENT_SHADER = 0x8B30,
    GL_VERTEX_SHADER = 0x8B31,
    GL_COMPILE_STATUS = 0x8B81,
    GL_LINK_STATUS = 0x8B82,
};

// The prefix keeps these apart from the layer's own glEnable, glClear and the like, which link
// into the same test program. With C linkage a name cannot be overloaded, so a definition whose
// parameters differ from its declaration here does not compile.
GLuint emscripten_glCreateShader(GLenum kind);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const GLchar* const* sources, const GLint* lengths);
void emscripten_glCompileShader(GLuint shader);
void emscripten_glGetShaderiv(GLuint shader, GLenum name, GLint* value);
GLuint emscripten_glCreateProgram();
void emscripten_glAttachShader(GLuint program, GLuint shader);
// In GL a binding takes effect at the next link, so this has to come before glLinkProgram.
void emscripten_glBindAttribLocation(GLuint program, GLuint index, const GLchar* name);
void emscripten_glLinkProgram(GLuint program);
void emscripten_glGetProgramiv(GLuint program, GLenum name, GLint* value);
void emscripten_glUseProgram(GLuint program);
void emscripten_glGenBuffers(GLsizei count, GLuint* buffers);
void emscripten_glBindBuffer(GLenum target, GLuint buffer);
void emscripten_glEnableVertexAttribArray(GLuint index);
// The stride and the offset are in bytes, the size in components.
void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
                                      const void* offset);
void emscripten_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void emscripten_glClear(GLbitfield mask);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glEnable(GLenum capability);
void emscripten_glDisable(GLenum capability);
void emscripten_glBlendFunc(GLenum source, GLenum destination);
void emscripten_glStencilFunc(GLenum function, GLint reference, GLuint mask);
void emscripten_glStencilOp(GLenum stencilFail, GLenum depthFail, GLenum depthPass);
// The size is in bytes, whereas glDrawArrays counts vertices: at eight floats each, 6 vertices are
// 192 bytes.
void emscripten_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);

}  // extern "C"
