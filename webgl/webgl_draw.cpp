// The one shader pair of the OpenGL layer: vertices arrive lit and in clip
// coordinates, so WebGL only rasterises, tests and blends.
#include "webgl_draw.h"

#include <webgl/webgl1.h>

namespace {

const char* const vertexShader = R"(
attribute vec4 position;
attribute vec4 colour;
varying vec4 shade;
void main()
{
    gl_Position = position;
    shade = colour;
}
)";

const char* const fragmentShader = R"(
precision mediump float;
varying vec4 shade;
void main()
{
    gl_FragColor = shade;
}
)";

enum Attribute : GLuint { positionAttribute = 0, colourAttribute = 1 };

GLuint compiled(GLenum kind, const char* source)
{
    const GLuint shader = emscripten_glCreateShader(kind);
    emscripten_glShaderSource(shader, 1, &source, nullptr);
    emscripten_glCompileShader(shader);
    return shader;
}

bool refused(GLuint shader)
{
    GLint done = GL_FALSE;
    emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
    return done != GL_TRUE;
}

void setCapability(GLenum capability, bool on)
{
    if (on) {
        emscripten_glEnable(capability);
    } else {
        emscripten_glDisable(capability);
    }
}

}  // namespace

// The shaders and program of the current context, for webGLPrepared.
struct Prepared {
    GLuint vertex;
    GLuint fragment;
    GLuint program;
};

Prepared prepared = {};

void prepareWebGL()
{
    prepared.vertex = compiled(GL_VERTEX_SHADER, vertexShader);
    prepared.fragment = compiled(GL_FRAGMENT_SHADER, fragmentShader);
    prepared.program = emscripten_glCreateProgram();
    emscripten_glAttachShader(prepared.program, prepared.vertex);
    emscripten_glAttachShader(prepared.program, prepared.fragment);
    emscripten_glBindAttribLocation(prepared.program, positionAttribute, "position");
    emscripten_glBindAttribLocation(prepared.program, colourAttribute, "colour");
    emscripten_glLinkProgram(prepared.program);

    GLuint buffer = 0;
    emscripten_glGenBuffers(1, &buffer);
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(sizeof(ClipVertex));
    emscripten_glEnableVertexAttribArray(positionAttribute);
    emscripten_glVertexAttribPointer(positionAttribute, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    emscripten_glEnableVertexAttribArray(colourAttribute);
    // WebGL 1 takes the offset into the bound buffer where a pointer stands.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const void* const colourOffset = reinterpret_cast<const void*>(sizeof ClipVertex::position);
    emscripten_glVertexAttribPointer(colourAttribute, 4, GL_FLOAT, GL_FALSE, stride, colourOffset);
    // OpenGL's window starts with an opaque black clear colour.
    emscripten_glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

const char* webGLPrepared()
{
    // Each question waits for the browser's GPU process: the one for the
    // link answers for both compiles too, and the others are asked only
    // to say which step failed.
    GLint linked = GL_FALSE;
    emscripten_glGetProgramiv(prepared.program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        // Using a program asks for its link status too: only now.
        emscripten_glUseProgram(prepared.program);
        return nullptr;
    }
    if (refused(prepared.vertex)) {
        return "the vertex shader did not compile";
    }
    return refused(prepared.fragment) ? "the fragment shader did not compile" : "the shaders did not link";
}

void clearWebGL(unsigned mask)
{
    emscripten_glClear(mask);
}

void setViewportWebGL(int x, int y, int width, int height)
{
    emscripten_glViewport(x, y, width, height);
}

void drawTrianglesWebGL(const ClipVertex* vertices, int count, const RasterState& state)
{
    setCapability(GL_DEPTH_TEST, state.depthTest);
    setCapability(GL_BLEND, state.blend);
    setCapability(GL_CULL_FACE, state.cullFace);
    setCapability(GL_STENCIL_TEST, state.stencilTest);
    emscripten_glBlendFunc(state.blendSource, state.blendDestination);
    emscripten_glStencilFunc(state.stencilFunction, state.stencilReference, state.stencilMask);
    emscripten_glStencilOp(state.stencilFail, state.depthFail, state.depthPass);
    emscripten_glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ClipVertex)) * count, vertices,
                            GL_STREAM_DRAW);
    emscripten_glDrawArrays(GL_TRIANGLES, 0, count);
}
