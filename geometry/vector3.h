// The two stored shapes of the shadow geometry: a point or direction, and a
// 4 x 4 matrix laid out column-major the way glMultMatrixf takes it.
#pragma once

using Vector3 = float[3];  // x, y, z
using Matrix4 = float[16];  // row i, column j at index 4 * j + i
