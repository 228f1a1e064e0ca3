// The camera stands at (0, -7, 15) and looks down at the origin, +z up; a
// resize changes only the viewport and the aspect ratio.
#include "camera.h"

#include "light.h"

#include <GL/gl.h>
#include <GL/glu.h>

void reshape(int width, int height)
{
    glViewport(0, 0, width, height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A minimised window reports a height of 0; dividing by 1 instead keeps
    // every value finite, and the next real size rebuilds the whole view.
    const double aspect = static_cast<double>(width) / static_cast<double>(height > 0 ? height : 1);
    gluPerspective(45.0, aspect, 1.0, 100.0);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, -7.0, 15.0,  // eye
              0.0, 0.0, 0.0,    // centre
              0.0, 0.0, 1.0);   // up

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_SMOOTH);
    SetLight();
}
