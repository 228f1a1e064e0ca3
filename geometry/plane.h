// Unit vectors and the oriented normal of a plane through three points.
#pragma once

#include "vector3.h"

// Scales v to unit length in place; the zero vector comes back unchanged.
void Vecteur_Unite(Vector3& v);

// Writes the unit normal of the plane through points[0..2]: the side from
// which P0 -> P1 -> P2 run counter-clockwise. Collinear points give (0, 0, 0).
void planeNormal(const Vector3 (&points)[3], Vector3& normal);
