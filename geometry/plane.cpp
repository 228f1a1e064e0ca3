// Sums, products and the square root are taken in double so that vectors
// whose squared components leave the float range still normalise; a value
// is rounded to float only where it is stored.
#include "plane.h"

#include <cmath>

void Vecteur_Unite(Vector3& v)
{
    const double x = v[0];
    const double y = v[1];
    const double z = v[2];
    const double squares = x * x + y * y + z * z;
    const double root = std::sqrt(squares);
    // Only an exactly zero length is replaced, so nothing is divided by zero
    // and a tiny but non-zero vector still comes out with length 1.
    const float length = root == 0.0 ? 1.0f : static_cast<float>(root);
    v[0] = static_cast<float>(x / length);
    v[1] = static_cast<float>(y / length);
    v[2] = static_cast<float>(z / length);
}

void planeNormal(const Vector3 (&points)[3], Vector3& normal)
{
    Vector3 e1;
    Vector3 e2;
    // cppcheck 2.10 misreads double{...} after an indexed store as a bare
    // statement, and so takes e1 and e2 for never written.
    for (int i = 0; i < 3; ++i) {
        // cppcheck-suppress [constStatement, uninitvar, legacyUninitvar]
        e1[i] = static_cast<float>(double{points[0][i]} - double{points[1][i]});
        // cppcheck-suppress [constStatement, uninitvar, legacyUninitvar]
        e2[i] = static_cast<float>(double{points[1][i]} - double{points[2][i]});
    }
    // (P0 - P1) x (P1 - P2) equals (P1 - P0) x (P2 - P0): right-handed.
    normal[0] = static_cast<float>(double{e1[1]} * e2[2] - double{e1[2]} * e2[1]);
    normal[1] = static_cast<float>(double{e1[2]} * e2[0] - double{e1[0]} * e2[2]);
    normal[2] = static_cast<float>(double{e1[0]} * e2[1] - double{e1[1]} * e2[0]);
    Vecteur_Unite(normal);
}
