// The frame draws the cube twice: once lit and opaque, once flattened onto
// the shadow plane by the shadow matrix and blended as translucent black.
#include "frame.h"

#include "light.h"
#include "models.h"
#include "shadow_matrix.h"
#include "swap.h"

#include <GL/gl.h>

const Vector3 shadowPlanePoints[3] = {
    {0, 0, 0.05f},  // P0
    {4, 0, 0.05f},  // P1
    {0, 4, 0.05f},  // P2
};

Matrix4 shadowMatrix;

namespace {

// Centre at (0, 0, 5); the last turn acts first on the vertices.
void placeCube()
{
    glTranslatef(0.0f, 0.0f, 5.0f);
    glRotatef(80.0f, -0.5f, 0.3f, -0.8f);
    glRotatef(10.0f, 0.5f, -0.3f, 0.8f);
}

}  // namespace

void Main_part()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SetLight();
    drawFloor();

    glPushMatrix();
    placeCube();
    // Along the outline front and back faces meet at equal depth, and
    // rounding would let a back face win there. The cube is closed and
    // convex, its faces counter-clockwise seen from outside, so its back
    // faces can go. The shadow pass keeps them: it is flat, and its faces
    // turn either way.
    glEnable(GL_CULL_FACE);
    drawCube(0);
    glDisable(GL_CULL_FACE);
    glPopMatrix();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    MakeShadowMatrix(shadowPlanePoints, light_pos, shadowMatrix);

    // The flattened faces overlap in the plane, and depth rounding would let
    // a later face darken a pixel an earlier one already darkened: the
    // stencil lets each pixel take the shadow once.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, ~0U);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);

    glPushMatrix();
    glMultMatrixf(shadowMatrix);
    placeCube();
    drawCube(1);
    glPopMatrix();

    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    swapBuffers();
}
