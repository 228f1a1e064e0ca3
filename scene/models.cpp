// The cube and the floor as tables, one row per face.
#include "models.h"

#include <GL/gl.h>

namespace {

struct Face {
    GLdouble normal[3];
    GLdouble vertices[4][3];  // counter-clockwise seen from outside
    GLfloat colour[4];
};

const Face cubeFaces[6] = {
    {{0, 0, 1}, {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}}, {0.8f, 0, 0, 1}},          // z = +1, red
    {{-1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}, {0.8f, 0.8f, 0, 1}},  // x = -1, yellow
    {{1, 0, 0}, {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}}, {0, 0.8f, 0, 1}},          // x = +1, green
    {{0, 1, 0}, {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}, {0.8f, 0, 0.8f, 1}},       // y = +1, magenta
    {{0, -1, 0}, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}}, {0, 0, 0.8f, 1}},     // y = -1, blue
    {{0, 0, -1}, {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}, {0, 0.8f, 0.8f, 1}},  // z = -1, cyan
};

const GLfloat shadowColour[4] = {0, 0, 0, 0.25f};

const GLfloat floorColour[4] = {0.25f, 0.25f, 0.25f, 1};
const GLfloat floorNormal[3] = {0, 0, 1};  // up, towards the light
const GLfloat floorVertices[4][3] = {{-4, 4, 0}, {4, 4, 0}, {4, -4, 0}, {-4, -4, 0}};

}  // namespace

void drawCube(std::int32_t shadowPass)
{
    glBegin(GL_QUADS);
    if (shadowPass != 0) {
        glColor4f(shadowColour[0], shadowColour[1], shadowColour[2], shadowColour[3]);
    } else {
        glColor4fv(cubeFaces[0].colour);
    }
    for (int i = 0; i < 6; ++i) {
        const Face& face = cubeFaces[i];
        if (i > 0 && shadowPass == 0) {
            glColor4fv(face.colour);
        }
        glNormal3d(face.normal[0], face.normal[1], face.normal[2]);
        for (const auto& vertex : face.vertices) {
            glVertex3d(vertex[0], vertex[1], vertex[2]);
        }
    }
    glEnd();
}

void drawFloor()
{
    glColor4fv(floorColour);
    // The floor sends its own normal: otherwise it would inherit the last
    // cube face's, and the first paint would differ from every later one.
    glNormal3fv(floorNormal);
    glBegin(GL_QUADS);
    for (const auto& vertex : floorVertices) {
        glVertex3f(vertex[0], vertex[1], vertex[2]);
    }
    glEnd();
}
