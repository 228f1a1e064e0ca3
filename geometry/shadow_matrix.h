// The matrix that flattens geometry onto a plane along the rays from a light.
#pragma once

#include "vector3.h"

// Fills all sixteen elements of matrix with k * I - light * plane^T, where
// plane = (a, b, c, d) is the oriented plane through points and k is
// plane . light. light is homogeneous: w = 1 a point, w = 0 a direction.
// Geometry between the plane and a finite light is drawn only while k > 0.
void MakeShadowMatrix(const Vector3 (&points)[3], const float (&light)[4], Matrix4& matrix);
