// Light 0: white diffuse with a strong grey ambient part; everything else
// (specular, attenuation, light model, material) stays at OpenGL's defaults.
#include "light.h"

#include <GL/gl.h>

const float light_pos[4] = {0, 0, 15, 1};

namespace {
const GLfloat ambient[4] = {0.7f, 0.7f, 0.7f, 1};
const GLfloat diffuse[4] = {1, 1, 1, 1};
}  // namespace

void SetLight()
{
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, light_pos);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
}
