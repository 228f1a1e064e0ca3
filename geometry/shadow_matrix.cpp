// Products and sums in double, each value rounded to float where it is
// stored, so the matrix is the same bit for bit on every compiler.
#include "shadow_matrix.h"

#include "plane.h"

void MakeShadowMatrix(const Vector3 (&points)[3], const float (&light)[4], Matrix4& matrix)
{
    Vector3 normal;
    planeNormal(points, normal);

    // The plane is anchored at its third point.
    const Vector3& anchor = points[2];
    // cppcheck 2.10 misreads the double{...} below as stores into anchor.
    // cppcheck-suppress redundantAssignment
    const float d = static_cast<float>(
        -(double{normal[0]} * anchor[0] + double{normal[1]} * anchor[1] + double{normal[2]} * anchor[2]));
    const float plane[4] = {normal[0], normal[1], normal[2], d};

    // The light's signed distance from the plane (for w = 1); it uses the
    // stored d, not the exact one.
    const float k = static_cast<float>(double{plane[0]} * light[0] + double{plane[1]} * light[1]
                                       + double{plane[2]} * light[2] + double{plane[3]} * light[3]);

    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            // 0.0 - (+-0) is +0, so a zero product off the diagonal stores +0.
            const double diagonal = row == column ? double{k} : 0.0;
            matrix[4 * column + row] = static_cast<float>(diagonal - double{plane[column]} * light[row]);
        }
    }
}
