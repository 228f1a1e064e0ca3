// What the OpenGL layer asks of WebGL: clear, and draw lit triangles under
// the fixed-function state they were sent with. No GL types cross here, so
// that OpenGL 1.1's header and WebGL's never meet in one file.
#pragma once

struct RasterState {
    bool depthTest;
    bool blend;
    bool cullFace;
    bool stencilTest;
    unsigned blendSource;
    unsigned blendDestination;
    unsigned stencilFunction;
    int stencilReference;
    unsigned stencilMask;
    unsigned stencilFail;
    unsigned depthFail;
    unsigned depthPass;
};

// x, y, z, w in clip coordinates, then the lit r, g, b, a.
struct ClipVertex {
    float position[4];
    float colour[4];
};

// Makes the shader and the buffer in the current context; again after the
// context has been lost and restored. The browser compiles the shaders
// meanwhile: webGLPrepared, which waits for that, says whether they took
// (nullptr) or what failed, and is best asked as late as may be.
void prepareWebGL();
const char* webGLPrepared();
void clearWebGL(unsigned mask);
void setViewportWebGL(int x, int y, int width, int height);
void drawTrianglesWebGL(const ClipVertex* vertices, int count, const RasterState& state);
