// OpenGL 1.1's matrix and lighting arithmetic, in plain C++ so that it can be
// checked without a browser: the layer on WebGL does its vertex work here.
#pragma once

struct Mat4 {
    float m[16];  // column-major: row i, column j at 4 * j + i
};

struct Vec4 {
    float x, y, z, w;
};

Mat4 identityMatrix();
// a x b, in 32-bit floats as OpenGL implementations multiply.
Mat4 multiply(const Mat4& a, const Mat4& b);
Mat4 translation(float x, float y, float z);
// OpenGL's rotation by angle degrees about (x, y, z), normalised first; a
// near-zero axis gives the identity.
Mat4 rotation(float angle, float x, float y, float z);
// GLU's perspective and look-at matrices, to be multiplied onto the current.
Mat4 perspective(double fovy, double aspect, double zNear, double zFar);
Mat4 lookAt(const double eye[3], const double centre[3], const double up[3]);

Vec4 transform(const Mat4& m, const Vec4& v);
// What turns normals into eye coordinates for a model-view matrix m: the
// cofactors of its upper-left 3 x 3 and one over its determinant, so that
// n' = n times the inverse of that 3 x 3, not renormalised (GL_NORMALIZE
// stays off). Worked out once per matrix, not once per vertex.
struct NormalMatrix {
    float cofactors[3][3];
    float scale;
};

NormalMatrix normalMatrix(const Mat4& m);
Vec4 transformNormal(const NormalMatrix& matrix, const Vec4& normal);
Vec4 transformNormal(const Mat4& m, const Vec4& normal);

// One light's parameters, its position already in eye coordinates.
struct Light {
    Vec4 ambient;
    Vec4 diffuse;
    Vec4 specular;
    Vec4 position;
    float constantAttenuation;
    float linearAttenuation;
    float quadraticAttenuation;
};

struct Material {
    Vec4 ambient;
    Vec4 diffuse;
    Vec4 specular;
    Vec4 emission;
    float shininess;
};

// OpenGL 1.1's lighting of one vertex by one light with a local viewer off:
// emission, the model's ambient, and the light's attenuated ambient, diffuse
// and specular terms, each clamped to [0, 1]; alpha is the diffuse alpha.
Vec4 lightVertex(const Material& material, const Vec4& modelAmbient, const Light& light, const Vec4& eyeVertex,
                 const Vec4& eyeNormal);
