// The formulas of the OpenGL 1.1 and GLU specifications, in the precision
// their sample implementations use: 32-bit floats, GLU's perspective in
// double until it is handed over.
#include "gl_math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// Column-major indexing as in Mat4: row 0, column 3 is m[12], the element where translation stores
// x.
float& at(Mat4& m, int row, int column)
{
    return m.m[4 * column + row];
}

float at(const Mat4& m, int row, int column)
{
    return m.m[4 * column + row];
}

// Leaves w out, so it measures directions; a position's homogeneous w plays no part.
float dot3(const Vec4& a, const Vec4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector comes back as it is, avoiding a division by zero. In lightVertex this happens when
// a positional light sits exactly on the vertex: the direction stays zero, and so does the diffuse
// term.
Vec4 normalised3(const Vec4& v)
{
    const float length = std::sqrt(dot3(v, v));
    if (length == 0.0f) {
        return v;
    }
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

void normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) {
        return;
    }
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// out must not be the same array as a or b, because their components are still read after out[0]
// is written.
void cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float clamped(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

}  // namespace

Mat4 identityMatrix()
{
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

// The product applies b to a vector first and then a, which is why the layer multiplies new
// transforms on the right of the current matrix. The result is built in a separate matrix, so the
// caller may assign it over a or b.
Mat4 multiply(const Mat4& a, const Mat4& b)
{
    Mat4 product{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            at(product, row, column) = at(a, row, 0) * at(b, 0, column) + at(a, row, 1) * at(b, 1, column) +
                                       at(a, row, 2) * at(b, 2, column) + at(a, row, 3) * at(b, 3, column);
        }
    }
    return product;
}

Mat4 translation(float x, float y, float z)
{
    Mat4 m = identityMatrix();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

Mat4 rotation(float angle, float x, float y, float z)
{
    Mat4 m = identityMatrix();
    const float length = std::sqrt(x * x + y * y + z * z);
    // Returning here also keeps the divisions below away from a zero length.
    if (length <= 1.0e-4f) {
        return m;
    }
    x /= length;
    y /= length;
    z /= length;
    const float radians = angle * static_cast<float>(pi / 180.0);
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const float oneMinusC = 1.0f - c;
    // The upper-left 3 x 3 of the axis-angle formula. For 90 degrees about +z, s is 1 and c about
    // 0, so element (1, 0) is 1 and (0, 1) is -1: +x turns to +y, counter-clockwise seen from the
    // axis tip.
    at(m, 0, 0) = oneMinusC * x * x + c;
    at(m, 0, 1) = oneMinusC * x * y - z * s;
    at(m, 0, 2) = oneMinusC * z * x + y * s;
    at(m, 1, 0) = oneMinusC * x * y + z * s;
    at(m, 1, 1) = oneMinusC * y * y + c;
    at(m, 1, 2) = oneMinusC * y * z - x * s;
    at(m, 2, 0) = oneMinusC * z * x - y * s;
    at(m, 2, 1) = oneMinusC * y * z + x * s;
    at(m, 2, 2) = oneMinusC * z * z + c;
    return m;
}

// fovy is the full vertical angle in degrees, halved for the cotangent. fovy and aspect must not
// be zero and zNear must differ from zFar, since each ends up in a divisor. With zNear 1 and zFar
// 3, elements (2, 2) and (2, 3) are -2 and -3: eye z = -1 gives -1 / 1 = -1 after the division by
// w, and z = -3 gives 3 / 3 = 1.
Mat4 perspective(double fovy, double aspect, double zNear, double zFar)
{
    const double radians = fovy / 2.0 * pi / 180.0;
    const double depth = zFar - zNear;
    const double cotangent = std::cos(radians) / std::sin(radians);
    Mat4 m = identityMatrix();
    at(m, 0, 0) = static_cast<float>(cotangent / aspect);
    at(m, 1, 1) = static_cast<float>(cotangent);
    at(m, 2, 2) = static_cast<float>(-(zFar + zNear) / depth);
    // Makes clip w equal to minus the eye z, so that the later division by w shrinks distant
    // things. The identity's 1 at (3, 3) has to be cleared for that.
    at(m, 3, 2) = -1.0f;
    at(m, 2, 3) = static_cast<float>(-2.0 * zNear * zFar / depth);
    at(m, 3, 3) = 0.0f;
    return m;
}

Mat4 lookAt(const double eye[3], const double centre[3], const double up[3])
{
    float forward[3] = {static_cast<float>(centre[0] - eye[0]), static_cast<float>(centre[1] - eye[1]),
                        static_cast<float>(centre[2] - eye[2])};
    float upward[3] = {static_cast<float>(up[0]), static_cast<float>(up[1]), static_cast<float>(up[2])};
    normalise(forward);
    float side[3];
    cross(forward, upward, side);
    normalise(side);
    // Rebuilds the up direction at right angles to the other two, so the caller's up need only be
    // roughly right, though not parallel to the line of sight. Side and forward are perpendicular
    // unit vectors by now, so the result needs no normalising.
    cross(side, forward, upward);
    Mat4 m = identityMatrix();
    for (int i = 0; i < 3; ++i) {
        at(m, 0, i) = side[i];
        at(m, 1, i) = upward[i];
        // The eye looks down -z, hence the sign.
        at(m, 2, i) = -forward[i];
    }
    // The translation stands on the right so that the eye moves to the origin before the axes
    // turn. An eye at (0, 0, 5) looking at the origin with +y up leaves the axes alone and puts
    // the origin at z = -5.
    return multiply(m, translation(static_cast<float>(-eye[0]), static_cast<float>(-eye[1]),
                                   static_cast<float>(-eye[2])));
}

// No division by w takes place, so clip coordinates keep the w that clipping and perspective need.
Vec4 transform(const Mat4& m, const Vec4& v)
{
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int row = 0; row < 4; ++row) {
        out[row] = at(m, row, 0) * in[0] + at(m, row, 1) * in[1] + at(m, row, 2) * in[2] + at(m, row, 3) * in[3];
    }
    return {out[0], out[1], out[2], out[3]};
}

NormalMatrix normalMatrix(const Mat4& m)
{
    // n' = n M^-1 for the row vector n, and M^-1 is the transposed matrix
    // of cofactors over the determinant: n' = C n / det(M). The cyclic
    // indices give each cofactor its sign.
    NormalMatrix normal{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // For row 0, column 1 the indices are rows 1, 2 and columns 2, 0, giving m12 * m20 -
            // m10 * m22, the minor already negated.
            const int r1 = (row + 1) % 3;
            const int r2 = (row + 2) % 3;
            const int c1 = (column + 1) % 3;
            const int c2 = (column + 2) % 3;
            normal.cofactors[row][column] = at(m, r1, c1) * at(m, r2, c2) - at(m, r1, c2) * at(m, r2, c1);
        }
    }
    // Expands along the first row, reusing its cofactors.
    const float determinant = at(m, 0, 0) * normal.cofactors[0][0] + at(m, 0, 1) * normal.cofactors[0][1] +
                              at(m, 0, 2) * normal.cofactors[0][2];
    // A singular matrix (a flattening one) has no inverse; OpenGL leaves the
    // result undefined, and only an unlit colour may depend on it.
    normal.scale = determinant != 0.0f ? 1.0f / determinant : 0.0f;
    return normal;
}

Vec4 transformNormal(const NormalMatrix& matrix, const Vec4& normal)
{
    const float n[3] = {normal.x, normal.y, normal.z};
    float out[3];
    // A uniform scaling by 2 has diagonal cofactors of 4 and a determinant of 8, so a unit normal
    // comes out with length 0.5 and the diffuse light falls with it. A scale of 0 gives a zero
    // normal.
    for (int column = 0; column < 3; ++column) {
        out[column] = (n[0] * matrix.cofactors[column][0] + n[1] * matrix.cofactors[column][1] +
                       n[2] * matrix.cofactors[column][2]) *
                      matrix.scale;
    }
    return {out[0], out[1], out[2], 0.0f};
}

// Works the cofactors out afresh on each call; for many normals under one matrix, keep a
// NormalMatrix and use the other overload.
Vec4 transformNormal(const Mat4& m, const Vec4& normal)
{
    return transformNormal(normalMatrix(m), normal);
}

Vec4 lightVertex(const Material& material, const Vec4& modelAmbient, const Light& light, const Vec4& eyeVertex,
                 const Vec4& eyeNormal)
{
    // The direction to the light, and its distance for the attenuation; a
    // directional light (w = 0) is not attenuated.
    Vec4 toLight = light.position;
    float attenuation = 1.0f;
    if (light.position.w != 0.0f) {
        const float vertexW = eyeVertex.w != 0.0f ? eyeVertex.w : 1.0f;
        toLight = {light.position.x / light.position.w - eyeVertex.x / vertexW,
                   light.position.y / light.position.w - eyeVertex.y / vertexW,
                   light.position.z / light.position.w - eyeVertex.z / vertexW, 0.0f};
        // Measured before toLight is normalised, which would lose the distance.
        const float distance = std::sqrt(dot3(toLight, toLight));
        attenuation = 1.0f / (light.constantAttenuation + light.linearAttenuation * distance +
                              light.quadraticAttenuation * distance * distance);
    }
    toLight = normalised3(toLight);
    const float facing = dot3(eyeNormal, toLight);
    const float diffuse = std::max(0.0f, facing);
    // Viewer at infinity: the half vector lies between the light and +z.
    const Vec4 half = normalised3({toLight.x, toLight.y, toLight.z + 1.0f, 0.0f});
    const float specular = facing != 0.0f ? std::pow(std::max(0.0f, dot3(eyeNormal, half)), material.shininess) : 0.0f;

    const float emission[3] = {material.emission.x, material.emission.y, material.emission.z};
    const float model[3] = {modelAmbient.x, modelAmbient.y, modelAmbient.z};
    const float ambientM[3] = {material.ambient.x, material.ambient.y, material.ambient.z};
    const float diffuseM[3] = {material.diffuse.x, material.diffuse.y, material.diffuse.z};
    const float specularM[3] = {material.specular.x, material.specular.y, material.specular.z};
    const float ambientL[3] = {light.ambient.x, light.ambient.y, light.ambient.z};
    const float diffuseL[3] = {light.diffuse.x, light.diffuse.y, light.diffuse.z};
    const float specularL[3] = {light.specular.x, light.specular.y, light.specular.z};
    float lit[3];
    for (int k = 0; k < 3; ++k) {
        // Attenuation touches only the light's own terms, and the clamp comes after the sum. With
        // the layer's initial material and light and a diffuse factor of 0.5, each channel is 0.2
        // * 0.2 + 0.5 * 0.8 * 1 = 0.44.
        lit[k] = clamped(emission[k] + ambientM[k] * model[k] +
                         attenuation * (ambientM[k] * ambientL[k] + diffuse * diffuseM[k] * diffuseL[k] +
                                        specular * specularM[k] * specularL[k]));
    }
    return {lit[0], lit[1], lit[2], clamped(material.diffuse.w)};
}
