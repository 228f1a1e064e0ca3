// One complete frame: floor, cube, the cube's shadow, then the buffer swap.
#pragma once

#include "vector3.h"

// The plane the shadow is flattened onto, just above the floor; the points
// run counter-clockwise seen from the light.
extern const Vector3 shadowPlanePoints[3];

// Rebuilt from shadowPlanePoints and light_pos in every frame.
extern Matrix4 shadowMatrix;

// The display handler. Expects and leaves the matrix mode at model-view with
// the camera's view alone on it, and blending off.
void Main_part();
