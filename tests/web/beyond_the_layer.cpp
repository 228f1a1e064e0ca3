// A call the OpenGL layer does not cover; web.gl_layer_refuses expects this
// file not to compile.
#include <GL/gl.h>

void flatShading()
{
    glShadeModel(0x1D00);
}
