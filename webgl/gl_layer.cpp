// OpenGL 1.1 and GLU, as far as scene/ calls them, on WebGL 1. All of the
// state lives in one struct, each member at the initial value OpenGL gives
// it; vertices are transformed and lit as each is sent, and drawn by
// webgl_draw.cpp at glEnd. Errors are recorded as OpenGL records them, for
// glGetError.
#include "gl_layer_state.h"
#include "gl_math.h"
#include "webgl_draw.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// OpenGL's initial values for the parts of its state that have no GL/gl.h
// constant here because scene/ never sets them.
constexpr GLenum always = 0x0207;
constexpr GLenum one = 1;
constexpr GLenum zero = 0;

constexpr int stackDepth = 32;  // OpenGL asks for at least 32 model-view and 2 projection entries

struct MatrixStack {
    Mat4 entries[stackDepth];
    int top;
};

struct State {
    MatrixStack modelView = {{identityMatrix()}, 0};
    MatrixStack projection = {{identityMatrix()}, 0};
    GLenum matrixMode = GL_MODELVIEW;

    Vec4 colour = {1, 1, 1, 1};
    Vec4 normal = {0, 0, 1, 0};

    bool lighting = false;
    bool light0 = false;
    bool colourMaterial = false;
    RasterState raster = {false, false, false, false, one, zero, always, 0, ~0U, GL_KEEP, GL_KEEP, GL_KEEP};

    Vec4 modelAmbient = {0.2f, 0.2f, 0.2f, 1};
    // Light 0's: ambient, diffuse, specular, position (eye coordinates),
    // then constant, linear and quadratic attenuation.
    Light light = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 1, 0}, 1, 0, 0};
    // Both faces': ambient, diffuse, specular, emission, shininess.
    Material material = {{0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};

    bool insideBegin = false;
    GLenum error = GL_NO_ERROR;

    // Derived from the model-view matrix, and worked out again only once
    // that has changed.
    NormalMatrix normalMatrix = {};
    bool normalMatrixStale = true;
};

State gl;

// Whole quads are kept until glEnd, or until the batch is full.
constexpr int quadsPerBatch = 16;
ClipVertex quadCorners[4];
int cornerCount = 0;
ClipVertex triangles[quadsPerBatch * 6];
int triangleVertexCount = 0;

// OpenGL keeps the first error until glGetError reads it; later ones are
// lost meanwhile.
void record(GLenum error)
{
    if (gl.error == GL_NO_ERROR) {
        gl.error = error;
    }
}

// Between glBegin and glEnd only vertices, normals and colours may be
// sent: any other call there is refused and changes nothing.
bool refusedInsideBegin()
{
    if (gl.insideBegin) {
        record(GL_INVALID_OPERATION);
    }
    return gl.insideBegin;
}

MatrixStack& currentStack()
{
    return gl.matrixMode == GL_PROJECTION ? gl.projection : gl.modelView;
}

const Mat4& modelView()
{
    return gl.modelView.entries[gl.modelView.top];
}

void setTop(const Mat4& m)
{
    MatrixStack& stack = currentStack();
    stack.entries[stack.top] = m;
    gl.normalMatrixStale = gl.normalMatrixStale || &stack == &gl.modelView;
}

void multiplyCurrent(const Mat4& m)
{
    if (!refusedInsideBegin()) {
        const MatrixStack& stack = currentStack();
        setTop(multiply(stack.entries[stack.top], m));
    }
}

// The colour material follows the current colour for ambient and diffuse of
// both faces, glColorMaterial's initial mode.
void followColour()
{
    if (gl.colourMaterial) {
        gl.material.ambient = gl.colour;
        gl.material.diffuse = gl.colour;
    }
}

Vec4 shade(const Vec4& eyeVertex)
{
    if (!gl.lighting) {
        return gl.colour;
    }
    if (gl.normalMatrixStale) {
        gl.normalMatrix = normalMatrix(modelView());
        gl.normalMatrixStale = false;
    }
    const Vec4 eyeNormal = transformNormal(gl.normalMatrix, gl.normal);
    if (!gl.light0) {
        Light dark = gl.light;
        dark.ambient = dark.diffuse = dark.specular = {0, 0, 0, 1};
        return lightVertex(gl.material, gl.modelAmbient, dark, eyeVertex, eyeNormal);
    }
    return lightVertex(gl.material, gl.modelAmbient, gl.light, eyeVertex, eyeNormal);
}

void flushTriangles()
{
    if (triangleVertexCount > 0) {
        drawTrianglesWebGL(triangles, triangleVertexCount, gl.raster);
        triangleVertexCount = 0;
    }
}

// A quad becomes two triangles that share its 0-2 diagonal. The scene's
// faces are lit evenly enough that the other diagonal gives the same picture.
void addQuad()
{
    static const int corners[6] = {0, 1, 2, 0, 2, 3};
    if (triangleVertexCount + 6 > quadsPerBatch * 6) {
        flushTriangles();
    }
    for (const int corner : corners) {
        triangles[triangleVertexCount++] = quadCorners[corner];
    }
}

void vertex(float x, float y, float z)
{
    if (!gl.insideBegin) {
        return;
    }
    const Vec4 eye = transform(modelView(), {x, y, z, 1});
    const Vec4 clip = transform(gl.projection.entries[gl.projection.top], eye);
    const Vec4 colour = shade(eye);
    quadCorners[cornerCount++] = {{clip.x, clip.y, clip.z, clip.w}, {colour.x, colour.y, colour.z, colour.w}};
    if (cornerCount == 4) {
        addQuad();
        cornerCount = 0;
    }
}

void setCapability(GLenum capability, bool on)
{
    if (refusedInsideBegin()) {
        return;
    }
    switch (capability) {
    case GL_LIGHTING: gl.lighting = on; break;
    case GL_LIGHT0: gl.light0 = on; break;
    case GL_COLOR_MATERIAL:
        gl.colourMaterial = on;
        followColour();
        break;
    case GL_DEPTH_TEST: gl.raster.depthTest = on; break;
    case GL_BLEND: gl.raster.blend = on; break;
    case GL_CULL_FACE: gl.raster.cullFace = on; break;
    case GL_STENCIL_TEST: gl.raster.stencilTest = on; break;
    // WebGL has no polygon smoothing; Mesa's software renderer, the picture
    // this one is held against, does not smooth either.
    case GL_POLYGON_SMOOTH: break;
    default: record(GL_INVALID_ENUM); break;
    }
}

}  // namespace

void resetLayerState()
{
    gl = State{};
    cornerCount = 0;
    triangleVertexCount = 0;
}

GLenum glGetError()
{
    const GLenum error = gl.error;
    gl.error = GL_NO_ERROR;
    return error;
}

void glClear(GLbitfield mask)
{
    if (!refusedInsideBegin()) {
        clearWebGL(mask);
    }
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (!refusedInsideBegin()) {
        setViewportWebGL(x, y, width, height);
    }
}

void glEnable(GLenum capability)
{
    setCapability(capability, true);
}

void glDisable(GLenum capability)
{
    setCapability(capability, false);
}

void glBlendFunc(GLenum source, GLenum destination)
{
    if (!refusedInsideBegin()) {
        gl.raster.blendSource = source;
        gl.raster.blendDestination = destination;
    }
}

void glStencilFunc(GLenum function, GLint reference, GLuint mask)
{
    if (!refusedInsideBegin()) {
        gl.raster.stencilFunction = function;
        gl.raster.stencilReference = reference;
        gl.raster.stencilMask = mask;
    }
}

void glStencilOp(GLenum stencilFail, GLenum depthFail, GLenum depthPass)
{
    if (!refusedInsideBegin()) {
        gl.raster.stencilFail = stencilFail;
        gl.raster.depthFail = depthFail;
        gl.raster.depthPass = depthPass;
    }
}

// The layer covers the two stacks scene/ uses; the texture stack is not.
void glMatrixMode(GLenum mode)
{
    if (refusedInsideBegin()) {
        return;
    }
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION) {
        record(GL_INVALID_ENUM);
        return;
    }
    gl.matrixMode = mode;
}

void glLoadIdentity()
{
    if (!refusedInsideBegin()) {
        setTop(identityMatrix());
    }
}

// A push on a full stack or a pop of the last entry is an error that changes
// nothing, as in OpenGL.
void glPushMatrix()
{
    if (refusedInsideBegin()) {
        return;
    }
    MatrixStack& stack = currentStack();
    if (stack.top + 1 == stackDepth) {
        record(GL_STACK_OVERFLOW);
        return;
    }
    stack.entries[stack.top + 1] = stack.entries[stack.top];
    ++stack.top;
}

void glPopMatrix()
{
    if (refusedInsideBegin()) {
        return;
    }
    MatrixStack& stack = currentStack();
    if (stack.top == 0) {
        record(GL_STACK_UNDERFLOW);
        return;
    }
    --stack.top;
    gl.normalMatrixStale = gl.normalMatrixStale || &stack == &gl.modelView;
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    multiplyCurrent(translation(x, y, z));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    multiplyCurrent(rotation(angle, x, y, z));
}

void glMultMatrixf(const GLfloat* matrix)
{
    Mat4 m{};
    for (int i = 0; i < 16; ++i) {
        m.m[i] = matrix[i];
    }
    multiplyCurrent(m);
}

// Light 0 alone, and of its parameters those scene/ sets.
void glLightfv(GLenum lightName, GLenum name, const GLfloat* values)
{
    if (refusedInsideBegin()) {
        return;
    }
    const Vec4 value = {values[0], values[1], values[2], values[3]};
    if (lightName != GL_LIGHT0) {
        record(GL_INVALID_ENUM);
        return;
    }
    switch (name) {
    case GL_AMBIENT: gl.light.ambient = value; break;
    case GL_DIFFUSE: gl.light.diffuse = value; break;
    // Kept in eye coordinates: later matrix changes do not move the light.
    case GL_POSITION: gl.light.position = transform(modelView(), value); break;
    default: record(GL_INVALID_ENUM); break;
    }
}

// Quads alone; a quad left unfinished at glEnd is dropped, as OpenGL drops it.
void glBegin(GLenum mode)
{
    if (refusedInsideBegin()) {
        return;
    }
    if (mode != GL_QUADS) {
        record(GL_INVALID_ENUM);
        return;
    }
    gl.insideBegin = true;
    cornerCount = 0;
}

void glEnd()
{
    if (!gl.insideBegin) {
        record(GL_INVALID_OPERATION);
        return;
    }
    flushTriangles();
    gl.insideBegin = false;
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    gl.colour = {red, green, blue, alpha};
    followColour();
}

void glColor4fv(const GLfloat* colour)
{
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
}

void glNormal3d(GLdouble x, GLdouble y, GLdouble z)
{
    gl.normal = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0};
}

void glNormal3fv(const GLfloat* normal)
{
    gl.normal = {normal[0], normal[1], normal[2], 0};
}

void glVertex3d(GLdouble x, GLdouble y, GLdouble z)
{
    vertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    vertex(x, y, z);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    multiplyCurrent(perspective(fovy, aspect, zNear, zFar));
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY, GLdouble centreZ,
               GLdouble upX, GLdouble upY, GLdouble upZ)
{
    const double eye[3] = {eyeX, eyeY, eyeZ};
    const double centre[3] = {centreX, centreY, centreZ};
    const double up[3] = {upX, upY, upZ};
    multiplyCurrent(lookAt(eye, centre, up));
}
