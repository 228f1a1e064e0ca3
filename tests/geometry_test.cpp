// Unit vectors, plane normals and the shadow matrix, compared bit for bit
// with values worked out by hand, and on general inputs with the values of
// geometry_reference.py beside this file.
#include "plane.h"
#include "shadow_matrix.h"

#include "case_name.h"
#include "float_bits.h"

#include <gtest/gtest.h>

namespace {

// The float nearest to 0.05, the height of the program's shadow plane.
constexpr float h = 0.05f;
// 15 - h, rounded to float.
constexpr float k = 14.94999980926513671875f;

struct UnitCase {
    const char* name;
    Vector3 input;
    Vector3 expected;
};

// Failure messages show the case by its name, not its bytes.
void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.name; }

const UnitCase unitCases[] = {
    {"threeFourFive", {3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
    {"negativeComponents", {-3.0f, 0.0f, -4.0f}, {-0.6f, 0.0f, -0.8f}},
    {"alongZ", {0.0f, 0.0f, 16.0f}, {0.0f, 0.0f, 1.0f}},
    {"zeroUnchanged", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    {"signedZerosKept", {-0.0f, 0.0f, -0.0f}, {-0.0f, 0.0f, -0.0f}},
    {"tinyLengthNotReplaced", {1e-30f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    // Squares below the float range: a float sum would underflow to 0.
    {"squaresUnderflowFloat", {3e-25f, 4e-25f, 0.0f}, {0.6f, 0.8f, 0.0f}},
    // Squares above the float range: a float sum would overflow to inf.
    {"squaresOverflowFloat", {3e19f, 4e19f, 0.0f}, {0.6f, 0.8f, 0.0f}},
    {"alreadyUnit", {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    // General inputs. Dividing by the double length instead of the float
    // one, or summing the squares in float, changes some component.
    {"nonPythagorean", {-2.6f, 0.4f, -1.3f}, {-0x1.c5abf6p-1f, 0x1.172ecp-3f, -0x1.c5abf6p-2f}},
};

class VecteurUnite : public testing::TestWithParam<UnitCase> {};

TEST_P(VecteurUnite, GivesTheExactUnitVector)
{
    const UnitCase& c = GetParam();
    Vector3 v = {c.input[0], c.input[1], c.input[2]};
    Vecteur_Unite(v);
    expectSameBits(c.expected, v, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, VecteurUnite, testing::ValuesIn(unitCases), caseName<UnitCase>);

struct NormalCase {
    const char* name;
    Vector3 points[3];
    Vector3 expected;
};

void PrintTo(const NormalCase& c, std::ostream* out) { *out << c.name; }

const NormalCase normalCases[] = {
    {"counterClockwiseFromAboveAtZero", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {0, 0, 1}},
    {"counterClockwiseFromAboveAtShadowHeight", {{0, 0, h}, {4, 0, h}, {0, 4, h}}, {0, 0, 1}},
    {"counterClockwiseFromAboveBelowZero", {{0, 0, -7.5f}, {4, 0, -7.5f}, {0, 4, -7.5f}}, {0, 0, 1}},
    {"counterClockwiseFromAboveFarAway", {{0, 0, 1e30f}, {4, 0, 1e30f}, {0, 4, 1e30f}}, {0, 0, 1}},
    // Exchanging the last two points turns the normal round; the zero
    // components come out negative from the cross product.
    {"clockwiseFromAbove", {{0, 0, h}, {0, 4, h}, {4, 0, h}}, {-0.0f, -0.0f, -1}},
    {"verticalPlaneFacingPlusY", {{0, 0, 0}, {0, 0, 2}, {3, 0, 0}}, {0, 1, 0}},
    {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 0, 0}},
    {"twoEqualPoints", {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}}, {0, 0, 0}},
    // No component of the edges or of the normal is exact; the double
    // length, or the cross product in float, changes the normal.
    {"tiltedPlaneInGeneralPosition",
     {{-0.1f, 2.9f, -1.6f}, {1.4f, -2.5f, -2.0f}, {2.5f, -1.7f, 1.6f}},
     {-0x1.cd240ap-1f, -0x1.19b378p-2f, 0x1.586894p-2f}},
};

class PlaneNormal : public testing::TestWithParam<NormalCase> {};

TEST_P(PlaneNormal, FollowsTheRightHandRule)
{
    const NormalCase& c = GetParam();
    Vector3 normal = {9, 9, 9};  // overwritten whatever it held
    planeNormal(c.points, normal);
    expectSameBits(c.expected, normal, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaneNormal, testing::ValuesIn(normalCases), caseName<NormalCase>);

// The program's shadow plane, counter-clockwise seen from the light.
const Vector3 shadowPlane[3] = {{0, 0, h}, {4, 0, h}, {0, 4, h}};
const float pointLight[4] = {0, 0, 15, 1};

// Column-major: index 4 * column + row.
const Matrix4 programMatrix = {
    k, 0, 0, 0,                           // column 0
    0, k, 0, 0,                           // column 1
    0, 0, -0.05000019073486328125f, -1,   // column 2: k - 15, not -h
    0, 0, 0.75f, 15,                      // column 3: 15 h and k + h, rounded
};

struct MatrixCase {
    const char* name;
    Vector3 points[3];
    float light[4];
    Matrix4 expected;
};

void PrintTo(const MatrixCase& c, std::ostream* out) { *out << c.name; }

const MatrixCase matrixCases[] = {
    {"programPlaneAndLight", {{0, 0, h}, {4, 0, h}, {0, 4, h}}, {0, 0, 15, 1},
     {k, 0, 0, 0, 0, k, 0, 0, 0, 0, -0.05000019073486328125f, -1, 0, 0, 0.75f, 15}},
    // A light at infinity straight above: a parallel projection onto z = h.
    {"lightAtInfinity", {{0, 0, h}, {4, 0, h}, {0, 4, h}}, {0, 0, 1, 0},
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, h, 1}},
    // A light inside the plane: k = 0, a singular matrix returned as it is.
    {"lightInPlane", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {2, 3, 0, 1},
     {0, 0, 0, 0, 0, 0, 0, 0, -2, -3, 0, -1, 0, 0, 0, 0}},
    {"collinearPointsGiveZero", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 0, 15, 1}, {}},
    {"equalPointsGiveZero", {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}}, {0, 0, 15, 1}, {}},
    // The tilted plane above and a light off every axis on its normal's
    // side. Each of these changes alters some element: the double length,
    // d anchored at P0 instead of P2, k from the unrounded d, and any of the
    // sums and products formed in float.
    {"tiltedPlaneAndLightOffEveryAxis",
     {{-0.1f, 2.9f, -1.6f}, {1.4f, -2.5f, -2.0f}, {2.5f, -1.7f, 1.6f}},
     {1.0f, 3.4f, 10.2f, 1.0f},
     {0x1.dede2p+1f, 0x1.87f83cp+1f, 0x1.25fa2cp+3f, 0x1.cd240ap-1f,       // column 0
      0x1.19b378p-2f, 0x1.e34e32p+1f, 0x1.672b38p+1f, 0x1.19b378p-2f,      // column 1
      -0x1.586894p-2f, -0x1.24bf4cp+0f, -0x1.2e2746p-1f, -0x1.586894p-2f,  // column 2
      -0x1.3ef08ap+0f, -0x1.0f1942p+2f, -0x1.96a5e2p+3f, 0x1.9839b2p+0f}},  // column 3
};

class ShadowMatrix : public testing::TestWithParam<MatrixCase> {};

TEST_P(ShadowMatrix, HoldsTheExactElements)
{
    const MatrixCase& c = GetParam();
    Matrix4 matrix;
    for (float& element : matrix) {
        element = 123.0f;  // every element must be written
    }
    MakeShadowMatrix(c.points, c.light, matrix);
    expectSameBits(c.expected, matrix, 16);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShadowMatrix, testing::ValuesIn(matrixCases), caseName<MatrixCase>);

TEST(ShadowMatrixOrientation, ReversedPointsNegateEveryElement)
{
    const Vector3 reversed[3] = {{0, 0, h}, {0, 4, h}, {4, 0, h}};
    Matrix4 matrix;
    MakeShadowMatrix(reversed, pointLight, matrix);
    for (int i = 0; i < 16; ++i) {
        // Zero products off the diagonal store +0 in both orders.
        const float expected = programMatrix[i] == 0.0f ? 0.0f : -programMatrix[i];
        EXPECT_EQ(bits(expected), bits(matrix[i])) << "element " << i << ": got " << exact(matrix[i]);
    }
}

struct Projection {
    const char* name;
    double point[4];
    double expected[4];     // M * point, exact in double
    double onPlane[3];      // after division by w
};

void PrintTo(const Projection& c, std::ostream* out) { *out << c.name; }

const Projection projections[] = {
    {"pointAtCubeCentreHeight", {1, 1, 5, 1},
     {14.94999980926513671875, 14.94999980926513671875, 0.49999904632568359375, 10},
     {1.495, 1.495, 0.0499999}},
    {"pointBelowThePlane", {2, 3, 0, 1},
     {29.8999996185302734375, 44.84999942779541015625, 0.75, 15},
     {1.99333, 2.99, 0.05}},
};

class ShadowProjection : public testing::TestWithParam<Projection> {};

TEST_P(ShadowProjection, LandsOnThePlaneOnTheLineFromTheLight)
{
    const Projection& p = GetParam();
    Matrix4 matrix;
    MakeShadowMatrix(shadowPlane, pointLight, matrix);
    double image[4] = {};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // cppcheck 2.10 misreads double{...} after an indexed store.
            // cppcheck-suppress constStatement
            image[row] += double{matrix[4 * column + row]} * p.point[column];
        }
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.expected[i], image[i]) << "coordinate " << i;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.onPlane[i], image[i] / image[3], 1e-5) << "coordinate " << i;
    }
    // On the line from the light (0, 0, 15) through the point: the x : y
    // ratio is kept and the drop scales with the distance from the light.
    const double scale = (15.0 - image[2] / image[3]) / (15.0 - p.point[2]);
    EXPECT_NEAR(p.point[0] * scale, image[0] / image[3], 1e-5);
    EXPECT_NEAR(p.point[1] * scale, image[1] / image[3], 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShadowProjection, testing::ValuesIn(projections), caseName<Projection>);

}  // namespace
