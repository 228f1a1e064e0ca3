// OpenGL 1.1 and GLU, as far as scene/ calls them, on WebGL 1. The state
// lives here with OpenGL's initial values; vertices are transformed and lit
// as each is sent, and drawn by webgl_draw.cpp at glEnd.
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

MatrixStack modelView = {{identityMatrix()}, 0};
MatrixStack projection = {{identityMatrix()}, 0};
MatrixStack* currentStack = &modelView;

Vec4 currentColour = {1, 1, 1, 1};
Vec4 currentNormal = {0, 0, 1, 0};

bool lighting = false;
bool light0 = false;
bool colourMaterial = false;
RasterState raster = {false, false, false, false, one, zero, always, 0, ~0U, GL_KEEP, GL_KEEP, GL_KEEP};

const Vec4 modelAmbient = {0.2f, 0.2f, 0.2f, 1};
Light light = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 1, 0}, 1, 0, 0};
Material material = {{0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};

// Whole quads are kept until glEnd, or until the batch is full.
constexpr int quadsPerBatch = 16;
ClipVertex quadCorners[4];
int cornerCount = 0;
ClipVertex triangles[quadsPerBatch * 6];
int triangleVertexCount = 0;
bool insideBegin = false;

Mat4& top()
{
    return currentStack->entries[currentStack->top];
}

void multiplyCurrent(const Mat4& m)
{
    top() = multiply(top(), m);
}

// The colour material follows the current colour for ambient and diffuse of
// both faces, glColorMaterial's initial mode.
void followColour()
{
    if (colourMaterial) {
        material.ambient = currentColour;
        material.diffuse = currentColour;
    }
}

Vec4 shade(const Vec4& eyeVertex)
{
    if (!lighting) {
        return currentColour;
    }
    const Vec4 eyeNormal = transformNormal(modelView.entries[modelView.top], currentNormal);
    if (!light0) {
        Light dark = light;
        dark.ambient = dark.diffuse = dark.specular = {0, 0, 0, 1};
        return lightVertex(material, modelAmbient, dark, eyeVertex, eyeNormal);
    }
    return lightVertex(material, modelAmbient, light, eyeVertex, eyeNormal);
}

void flushTriangles()
{
    if (triangleVertexCount > 0) {
        drawTrianglesWebGL(triangles, triangleVertexCount, raster);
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
    if (!insideBegin) {
        return;
    }
    const Vec4 eye = transform(modelView.entries[modelView.top], {x, y, z, 1});
    const Vec4 clip = transform(projection.entries[projection.top], eye);
    const Vec4 colour = shade(eye);
    quadCorners[cornerCount++] = {{clip.x, clip.y, clip.z, clip.w}, {colour.x, colour.y, colour.z, colour.w}};
    if (cornerCount == 4) {
        addQuad();
        cornerCount = 0;
    }
}

void setCapability(GLenum capability, bool on)
{
    switch (capability) {
    case GL_LIGHTING: lighting = on; break;
    case GL_LIGHT0: light0 = on; break;
    case GL_COLOR_MATERIAL:
        colourMaterial = on;
        followColour();
        break;
    case GL_DEPTH_TEST: raster.depthTest = on; break;
    case GL_BLEND: raster.blend = on; break;
    case GL_CULL_FACE: raster.cullFace = on; break;
    case GL_STENCIL_TEST: raster.stencilTest = on; break;
    // WebGL has no polygon smoothing; Mesa's software renderer, the picture
    // this one is held against, does not smooth either.
    default: break;
    }
}

}  // namespace

void glClear(GLbitfield mask)
{
    clearWebGL(mask);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    setViewportWebGL(x, y, width, height);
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
    raster.blendSource = source;
    raster.blendDestination = destination;
}

void glStencilFunc(GLenum function, GLint reference, GLuint mask)
{
    raster.stencilFunction = function;
    raster.stencilReference = reference;
    raster.stencilMask = mask;
}

void glStencilOp(GLenum stencilFail, GLenum depthFail, GLenum depthPass)
{
    raster.stencilFail = stencilFail;
    raster.depthFail = depthFail;
    raster.depthPass = depthPass;
}

void glMatrixMode(GLenum mode)
{
    currentStack = mode == GL_PROJECTION ? &projection : &modelView;
}

void glLoadIdentity()
{
    top() = identityMatrix();
}

// A push on a full stack or a pop of the last entry is an error that changes
// nothing, as in OpenGL.
void glPushMatrix()
{
    if (currentStack->top + 1 < stackDepth) {
        currentStack->entries[currentStack->top + 1] = top();
        ++currentStack->top;
    }
}

void glPopMatrix()
{
    if (currentStack->top > 0) {
        --currentStack->top;
    }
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

void glLightfv(GLenum lightName, GLenum name, const GLfloat* values)
{
    if (lightName != GL_LIGHT0) {
        return;
    }
    const Vec4 value = {values[0], values[1], values[2], values[3]};
    switch (name) {
    case GL_AMBIENT: light.ambient = value; break;
    case GL_DIFFUSE: light.diffuse = value; break;
    // Kept in eye coordinates: later matrix changes do not move the light.
    case GL_POSITION: light.position = transform(modelView.entries[modelView.top], value); break;
    default: break;
    }
}

void glBegin(GLenum mode)
{
    insideBegin = mode == GL_QUADS;
    cornerCount = 0;
}

void glEnd()
{
    flushTriangles();
    insideBegin = false;
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    currentColour = {red, green, blue, alpha};
    followColour();
}

void glColor4fv(const GLfloat* colour)
{
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
}

void glNormal3d(GLdouble x, GLdouble y, GLdouble z)
{
    currentNormal = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0};
}

void glNormal3fv(const GLfloat* normal)
{
    currentNormal = {normal[0], normal[1], normal[2], 0};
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
