// The part of OpenGL 1.1 that scene/ calls, and glGetError to read what the
// layer refused, and nothing more: a call or a constant outside it does
// not compile. gl_layer.cpp draws it with WebGL 1.
#pragma once

#include <cstdint>

extern "C" {

typedef unsigned int GLenum;
typedef unsigned int GLbitfield;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef float GLfloat;
typedef double GLdouble;

// The values are OpenGL's own, so that they pass through to WebGL unchanged
// where WebGL has the same thing.
enum : GLenum {
    GL_QUADS = 0x0007,

    GL_MODELVIEW = 0x1700,
    GL_PROJECTION = 0x1701,

    GL_CULL_FACE = 0x0B44,
    GL_LIGHTING = 0x0B50,
    GL_COLOR_MATERIAL = 0x0B57,
    GL_DEPTH_TEST = 0x0B71,
    GL_STENCIL_TEST = 0x0B90,
    GL_BLEND = 0x0BE2,
    GL_POLYGON_SMOOTH = 0x0B41,
    GL_LIGHT0 = 0x4000,

    GL_AMBIENT = 0x1200,
    GL_DIFFUSE = 0x1201,
    GL_POSITION = 0x1203,

    GL_SRC_ALPHA = 0x0302,
    GL_ONE_MINUS_SRC_ALPHA = 0x0303,

    GL_EQUAL = 0x0202,
    GL_KEEP = 0x1E00,
    GL_INCR = 0x1E02,

    GL_NO_ERROR = 0,
    GL_INVALID_ENUM = 0x0500,
    GL_INVALID_OPERATION = 0x0502,
    GL_STACK_OVERFLOW = 0x0503,
    GL_STACK_UNDERFLOW = 0x0504,
};

enum : GLbitfield {
    GL_DEPTH_BUFFER_BIT = 0x0100,
    GL_STENCIL_BUFFER_BIT = 0x0400,
    GL_COLOR_BUFFER_BIT = 0x4000,
};

GLenum glGetError();

void glClear(GLbitfield mask);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glEnable(GLenum capability);
void glDisable(GLenum capability);
void glBlendFunc(GLenum source, GLenum destination);
void glStencilFunc(GLenum function, GLint reference, GLuint mask);
void glStencilOp(GLenum stencilFail, GLenum depthFail, GLenum depthPass);

void glMatrixMode(GLenum mode);
void glLoadIdentity();
void glPushMatrix();
void glPopMatrix();
void glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void glMultMatrixf(const GLfloat* matrix);

void glLightfv(GLenum light, GLenum name, const GLfloat* values);

void glBegin(GLenum mode);
void glEnd();
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glColor4fv(const GLfloat* colour);
void glNormal3d(GLdouble x, GLdouble y, GLdouble z);
void glNormal3fv(const GLfloat* normal);
void glVertex3d(GLdouble x, GLdouble y, GLdouble z);
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);

}  // extern "C"
