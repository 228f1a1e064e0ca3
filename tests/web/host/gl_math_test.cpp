// The OpenGL layer's arithmetic against OpenGL 1.1's and GLU's formulas,
// with the expected values worked out by hand from them.
#include "gl_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The bound is absolute, not relative. Near 100, the largest value expected here, neighbouring
// floats lie about 7.6e-6 apart, so there it allows a single step of rounding.
constexpr float closeEnough = 1.0e-5f;

// Compares component by component without stopping, so one run shows each component that is off. A
// failure is reported at these lines, so callers name their case with SCOPED_TRACE first.
void expectNear(const Vec4& seen, const Vec4& expected)
{
    EXPECT_NEAR(seen.x, expected.x, closeEnough);
    EXPECT_NEAR(seen.y, expected.y, closeEnough);
    EXPECT_NEAR(seen.z, expected.z, closeEnough);
    EXPECT_NEAR(seen.w, expected.w, closeEnough);
}

// Serves points and normals alike: w is 1 for a point, which translations move, and 0 for a
// direction or normal, which they leave alone.
struct PointCase {
    const char* what;
    Mat4 matrix;
    Vec4 point;
    Vec4 expected;
};

TEST(GlMatrices, MovePointsAsOpenGLDoes)
{
    const double eye[3] = {0, -7, 15};
    const double centre[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    // The eye's distance from the centre: 7 x 7 + 15 x 15 = 274. The view looks down -z, so the
    // centre lands at minus this.
    const float distance = std::sqrt(274.0f);
    // perspective takes the whole vertical angle, and its scale is the cotangent of half of it,
    // 22.5 of the 45 degrees, about 2.414. An aspect of 2 halves that for x only.
    const float cot = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f);
    const PointCase cases[] = {
        {"translation", translation(1, 2, 3), {1, 1, 1, 1}, {2, 3, 4, 1}},
        {"translation leaves directions", translation(1, 2, 3), {1, 1, 1, 0}, {1, 1, 1, 0}},
        {"quarter turn about z", rotation(90, 0, 0, 1), {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"the axis is normalised", rotation(90, 0, 0, 7), {0, 1, 0, 1}, {-1, 0, 0, 1}},
        {"a zero axis turns nothing", rotation(90, 0, 0, 0), {1, 2, 3, 1}, {1, 2, 3, 1}},
        {"the last factor acts first", multiply(translation(0, 0, 5), rotation(90, 1, 0, 0)), {0, 1, 0, 1},
         {0, 0, 6, 1}},
        {"the camera's eye becomes the origin", lookAt(eye, centre, up), {0, -7, 15, 1}, {0, 0, 0, 1}},
        {"the centre lies straight ahead", lookAt(eye, centre, up), {0, 0, 0, 1}, {0, 0, -distance, 1}},
        {"the near plane maps to -1", perspective(45, 1, 1, 100), {0, 0, -1, 1}, {0, 0, -1, 1}},
        {"the far plane maps to w", perspective(45, 1, 1, 100), {0, 0, -100, 1}, {0, 0, 100, 100}},
        {"45 degrees fill the height", perspective(45, 2, 1, 100), {1, 1, -1, 1}, {cot / 2, cot, -1, 1}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(transform(c.matrix, c.point), c.expected);
    }
}

TEST(GlMatrices, TwoOppositeTurnsMakeOneOfTheirDifference)
{
    // The second axis is the first one negated, so 10 degrees about it are -10 about the first,
    // and 80 - 10 = 70. The axis is about 0.99 long, so both sides also depend on its being
    // normalised.
    const Mat4 both = multiply(rotation(80, -0.5f, 0.3f, -0.8f), rotation(10, 0.5f, -0.3f, 0.8f));
    const Mat4 one = rotation(70, -0.5f, 0.3f, -0.8f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(both.m[i], one.m[i], closeEnough) << "element " << i;
    }
}

TEST(GlMatrices, NormalsFollowTheInverseTranspose)
{
    // The elements run column by column. The shear is thus x' = x + y, which carries the direction
    // (0, 1) within the surface to (1, 1); the normal (1, 0) has to become (1, -1) to stay
    // perpendicular to it.
    const PointCase cases[] = {
        {"a turn turns normals alike", rotation(90, 0, 0, 1), {1, 0, 0, 0}, {0, 1, 0, 0}},
        {"a translation leaves them", translation(4, 5, 6), {0, 0, 1, 0}, {0, 0, 1, 0}},
        // No renormalising: GL_NORMALIZE is off, so a scale of 2 halves them.
        {"a scale divides them", {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}, {0, 0, 1, 0}, {0, 0, 0.5f, 0}},
        {"a shear tilts them the other way", {{1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, {1, 0, 0, 0},
         {1, -1, 0, 0}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(transformNormal(c.matrix, c.point), c.expected);
    }
}

// The scene's light: ambient 0.7, diffuse 1, specular 1 at (0, 0, 15), no
// attenuation; the light model's ambient 0.2; no specular material.
const Light sceneLight = {{0.7f, 0.7f, 0.7f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 15, 1}, 1, 0, 0};
// Added to the light's own ambient 0.7, this makes 0.9 of the material's colour, the share that
// stays when a normal faces away: 0.25 x 0.9 = 0.225.
const Vec4 modelAmbient = {0.2f, 0.2f, 0.2f, 1};

// Ambient and diffuse both take the colour, alpha included, and the specular is black, so the sums
// below need only those two terms.
Material colourMaterial(const Vec4& colour)
{
    return {colour, colour, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};
}

struct LightCase {
    const char* what;
    Vec4 colour;
    Light light;
    Vec4 vertex;
    Vec4 normal;
    Vec4 expected;
};

TEST(GlLighting, SumsAsOpenGLDoes)
{
    // From (4, 4, 0) to the light is (-4, -4, 15), of length sqrt(16 + 16 + 225), so the cosine is
    // 15 / sqrt(257) and the result about 0.459.
    const float floorCorner = 0.25f * (0.9f + 15.0f / std::sqrt(257.0f));
    // The constant factor stays 1, so at distance 3 the divisor is 1 + 3. The light model's
    // ambient, 0.2 x 0.4 = 0.08, stays outside this scaling.
    Light attenuated = sceneLight;
    attenuated.linearAttenuation = 1;  // at distance 3: a quarter
    Light directional = sceneLight;
    // A w of 0 makes the position a direction, so the vertex's place does not change the cosine:
    // 0.4 x (0.2 + 0.7 + 1) = 0.76.
    directional.position = {0, 0, 1, 0};
    // Black ambient and diffuse leave the highlight as the only source of light in the result.
    Material shiny = colourMaterial({0, 0, 0, 1});
    const LightCase cases[] = {
        {"facing the light", {0.25f, 0.25f, 0.25f, 1}, sceneLight, {0, 0, 0, 1}, {0, 0, 1, 0},
         {0.475f, 0.475f, 0.475f, 1}},
        {"the floor's corner", {0.25f, 0.25f, 0.25f, 1}, sceneLight, {4, 4, 0, 1}, {0, 0, 1, 0},
         {floorCorner, floorCorner, floorCorner, 1}},
        {"facing away: ambient alone", {0.25f, 0.25f, 0.25f, 1}, sceneLight, {0, 0, 0, 1}, {0, 0, -1, 0},
         {0.225f, 0.225f, 0.225f, 1}},
        {"each channel clamps to 1", {0.8f, 0, 0.8f, 1}, sceneLight, {0, 0, 5, 1}, {0, 0, 1, 0}, {1, 0, 1, 1}},
        {"0.35 of the light saturates 0.8", {0.8f, 0.8f, 0, 1}, sceneLight, {0, 0, 0, 1}, {0, 0, 0.35f, 0},
         {1, 1, 0, 1}},
        {"the shadow colour stays black", {0, 0, 0, 0.25f}, sceneLight, {1, 2, 3, 1}, {0.3f, -0.2f, 0.9f, 0},
         {0, 0, 0, 0.25f}},
        {"alpha is the diffuse alpha", {0.5f, 0.5f, 0.5f, 0.6f}, sceneLight, {0, 0, 0, 1}, {0, 0, -1, 0},
         {0.45f, 0.45f, 0.45f, 0.6f}},
        {"attenuation scales the light's terms", {0.4f, 0.4f, 0.4f, 1}, attenuated, {0, 0, 12, 1}, {0, 0, 1, 0},
         {0.08f + 0.25f * (0.28f + 0.4f), 0.08f + 0.25f * (0.28f + 0.4f), 0.08f + 0.25f * (0.28f + 0.4f), 1}},
        {"a directional light is not attenuated", {0.4f, 0.4f, 0.4f, 1}, directional, {9, 9, 9, 1}, {0, 0, 1, 0},
         {0.76f, 0.76f, 0.76f, 1}},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(lightVertex(colourMaterial(c.colour), modelAmbient, c.light, c.vertex, c.normal), c.expected);
    }
    // A specular material under the white specular light: full highlight
    // where the normal is the half vector (light and viewer both along +z).
    shiny.specular = {1, 1, 1, 1};
    shiny.shininess = 10;
    // The cosine to the half vector is 1, and 1 to any power is 1, so this checks that the
    // highlight is added, not how fast it falls off.
    expectNear(lightVertex(shiny, modelAmbient, directional, {0, 0, 0, 1}, {0, 0, 1, 0}), {1, 1, 1, 1});
}

}  // namespace
