// A stand-in for WebGL on the host: each call the layer makes is written
// down as a line (the capabilities by name, so that a test reads as the
// frame it expects), shaders always compile and link, and names count up.
#include "recording_webgl.h"

#include <webgl/webgl1.h>

#include <cstdio>
#include <string>

namespace {

// Lines are appended in the order of the calls, and a test may compare the whole list, so an
// extra, lost or swapped call shows up as a difference.
void note(const std::string& call)
{
    recordedWebGL().calls.push_back(call);
}

// A capability without a name here comes out as its decimal number, so it still leaves a distinct
// line.
std::string named(GLenum capability)
{
    switch (capability) {
    case GL_CULL_FACE: return "CULL_FACE";
    case GL_DEPTH_TEST: return "DEPTH_TEST";
    case GL_STENCIL_TEST: return "STENCIL_TEST";
    case GL_BLEND: return "BLEND";
    default: return std::to_string(capability);
    }
}

std::string hex(unsigned value)
{
    // Room enough: "0x", eight digits and the closing zero take 11 characters for a 32-bit value.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Shared by shaders, programs and buffers, and raised before use, so the first name is 1 and 0,
// which GL keeps for no object, is not the first handed out. Clearing the record does not reset
// it; the lines leave names out and so do not depend on which tests ran before.
GLuint lastName = 0;

}  // namespace

RecordedWebGL& recordedWebGL()
{
    // Built on the first call and handed out by reference, so that a test can empty it by
    // assigning {} while later calls still write to the same record.
    static RecordedWebGL recorded;
    return recorded;
}

GLuint emscripten_glCreateShader(GLenum /*kind*/)
{
    note("createShader");
    return ++lastName;
}

void emscripten_glShaderSource(GLuint /*shader*/, GLsizei /*count*/, const GLchar* const* /*sources*/,
                               const GLint* /*lengths*/)
{
    note("shaderSource");
}

void emscripten_glCompileShader(GLuint /*shader*/)
{
    note("compileShader");
}

// The parameter asked for is ignored: each query is answered with GL_TRUE, the compile status
// included.
void emscripten_glGetShaderiv(GLuint /*shader*/, GLenum /*name*/, GLint* value)
{
    note("getShaderiv");
    *value = GL_TRUE;
}

GLuint emscripten_glCreateProgram()
{
    note("createProgram");
    return ++lastName;
}

void emscripten_glAttachShader(GLuint /*program*/, GLuint /*shader*/)
{
    note("attachShader");
}

void emscripten_glBindAttribLocation(GLuint /*program*/, GLuint index, const GLchar* name)
{
    note("bindAttribLocation " + std::to_string(index) + " " + name);
}

void emscripten_glLinkProgram(GLuint /*program*/)
{
    note("linkProgram");
}

void emscripten_glGetProgramiv(GLuint /*program*/, GLenum /*name*/, GLint* value)
{
    note("getProgramiv");
    *value = GL_TRUE;
}

void emscripten_glUseProgram(GLuint /*program*/)
{
    note("useProgram");
}

void emscripten_glGenBuffers(GLsizei count, GLuint* buffers)
{
    note("genBuffers");
    // Writes count names, so the caller's array must have room for them; the record gets one line
    // whatever the count.
    for (GLsizei i = 0; i < count; ++i) {
        buffers[i] = ++lastName;
    }
}

void emscripten_glBindBuffer(GLenum /*target*/, GLuint /*buffer*/)
{
    note("bindBuffer");
}

void emscripten_glEnableVertexAttribArray(GLuint index)
{
    note("enableVertexAttribArray " + std::to_string(index));
}

void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum /*type*/, GLboolean /*normalised*/,
                                      GLsizei stride, const void* offset)
{
    // The pointer carries a byte offset into the bound buffer, not an address, so it is turned
    // back into a number and never read through.
    note("vertexAttribPointer " + std::to_string(index) + " " + std::to_string(size) + " " + std::to_string(stride) +
         " " + std::to_string(reinterpret_cast<std::size_t>(offset)));
}

// std::to_string gives floats six decimals, so 0.5 is written as 0.500000.
void emscripten_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    note("clearColor " + std::to_string(red) + " " + std::to_string(green) + " " + std::to_string(blue) + " " +
         std::to_string(alpha));
}

void emscripten_glClear(GLbitfield mask)
{
    note("clear " + hex(mask));
}

void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    note("viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
         std::to_string(height));
}

void emscripten_glEnable(GLenum capability)
{
    note("enable " + named(capability));
}

void emscripten_glDisable(GLenum capability)
{
    note("disable " + named(capability));
}

void emscripten_glBlendFunc(GLenum source, GLenum destination)
{
    note("blendFunc " + hex(source) + " " + hex(destination));
}

// The reference is signed and written in decimal, the mask in hexadecimal: a mask of all ones
// reads 0xFFFFFFFF.
void emscripten_glStencilFunc(GLenum function, GLint reference, GLuint mask)
{
    note("stencilFunc " + hex(function) + " " + std::to_string(reference) + " " + hex(mask));
}

void emscripten_glStencilOp(GLenum stencilFail, GLenum depthFail, GLenum depthPass)
{
    note("stencilOp " + hex(stencilFail) + " " + hex(depthFail) + " " + hex(depthPass));
}

void emscripten_glBufferData(GLenum /*target*/, GLsizeiptr size, const void* data, GLenum /*usage*/)
{
    note("bufferData " + std::to_string(size));
    const auto* floats = static_cast<const float*>(data);
    // Copied, so the record does not depend on the caller's memory after the call; each upload
    // replaces the one before. The size is in bytes: 192 bytes give 48 floats, or six vertices of
    // eight.
    recordedWebGL().lastUpload.assign(floats, floats + size / static_cast<GLsizeiptr>(sizeof(float)));
}

// The mode is written in decimal, so GL_TRIANGLES reads 4.
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    note("drawArrays " + std::to_string(mode) + " " + std::to_string(first) + " " + std::to_string(count));
}
