// What a frame leaves behind: balanced matrices and switches, one swap, the
// cube's last normal and colour, and a shadow matrix rebuilt every time.
#include "render_fixture.h"

#include "camera.h"
#include "case_name.h"
#include "float_bits.h"
#include "frame.h"
#include "light.h"
#include "models.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The shadow matrix for the plane z = 0.05 and the light at (0, 0, 15).
constexpr float k = 14.94999980926513671875f;
const float expectedShadowMatrix[16] = {
    k, 0, 0, 0,  //
    0, k, 0, 0,  //
    0, 0, -0.05000019073486328125f, -1,  //
    0, 0, 0.75f, 15,
};

using FrameTest = OffscreenTest;

TEST_F(FrameTest, LeavesTheStateItFound)
{
    reshape(500, 500);
    const Floats16 view = matrix(GL_MODELVIEW_MATRIX);
    const Floats16 projection = matrix(GL_PROJECTION_MATRIX);
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const int swaps = swapCount();
        Main_part();
        EXPECT_EQ(swapCount(), swaps + 1) << "one swap per frame";
        EXPECT_EQ(matrixMode(), GL_MODELVIEW);
        expectSameBits(view.data(), matrix(GL_MODELVIEW_MATRIX).data(), 16);
        expectSameBits(projection.data(), matrix(GL_PROJECTION_MATRIX).data(), 16);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "culling is for the lit cube alone";
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    }
}

TEST_F(FrameTest, RebuildsTheSameShadowMatrixEveryFrame)
{
    reshape(500, 500);
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        Main_part();
        expectSameBits(expectedShadowMatrix, shadowMatrix, 16);
    }
}

// Every frame places the light under the camera's view alone: its eye-space
// position stays the one reshape gave it, and that is the view applied to
// light_pos.
TEST_F(FrameTest, LightStaysWhereTheViewPlacesIt)
{
    reshape(500, 500);
    const Floats16 view = matrix(GL_MODELVIEW_MATRIX);
    float underView[4] = {};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            underView[row] += view[4 * column + row] * light_pos[column];
        }
    }
    const auto placed = lightPosition0();
    for (int i = 0; i < 4; ++i) {
        // OpenGL transforms in float, in its own order: a few steps of the
        // light's distance, 16.6.
        EXPECT_NEAR(underView[i], placed[i], 1e-5) << "eye-space coordinate " << i << " after reshape";
    }
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        Main_part();
        expectSameBits(placed.data(), lightPosition0().data(), 4);
    }
}

struct Junk {
    const char* name;
    float value;  // every element, or
    bool negated;  // the real matrix with every sign turned
};

void PrintTo(const Junk& c, std::ostream* out) { *out << c.name; }

const Junk junk[] = {
    {"zeros", 0.0f, false},
    {"notANumber", std::numeric_limits<float>::quiet_NaN(), false},
    {"huge", 1e30f, false},
    {"ones", 1.0f, false},
    {"negatedMatrix", 0.0f, true},
};

class ShadowMatrixJunkTest : public OffscreenTest, public testing::WithParamInterface<Junk> {};

TEST_P(ShadowMatrixJunkTest, ChangesNothingOnScreen)
{
    const Image clean = drawScene(500, 500);
    for (float& element : shadowMatrix) {
        element = GetParam().negated ? -element : GetParam().value;
    }
    const Image after = drawScene(500, 500);
    EXPECT_TRUE(clean.rgb == after.rgb) << "the frame after filling shadowMatrix with " << GetParam().name
                                        << " differs from a clean one";
    expectSameBits(expectedShadowMatrix, shadowMatrix, 16);
}

INSTANTIATE_TEST_SUITE_P(Fills, ShadowMatrixJunkTest, testing::ValuesIn(junk), caseName<Junk>);

struct CubePass {
    const char* name;
    std::int32_t shadowPass;
    float colour[4];  // the current colour the pass leaves; the colour pass's is read from its picture
};

void PrintTo(const CubePass& c, std::ostream* out) { *out << c.name; }

const CubePass cubePasses[] = {
    {"colour", 0, {}},
    {"shadowOne", 1, {0, 0, 0, 0.25f}},
    {"shadowTwo", 2, {0, 0, 0, 0.25f}},
    {"shadowMinusOne", -1, {0, 0, 0, 0.25f}},
    {"shadowLargest", std::numeric_limits<std::int32_t>::max(), {0, 0, 0, 0.25f}},
    {"shadowSmallest", std::numeric_limits<std::int32_t>::min(), {0, 0, 0, 0.25f}},
};

// The colour the cube's last face, z = -1, was drawn in: the cube unlit,
// seen from below so that face alone covers the middle of the picture.
std::array<int, 3> lastFaceAsDrawn()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(180, 1, 0, 0);
    glDisable(GL_LIGHTING);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawCube(0);
    glEnable(GL_LIGHTING);
    const Rgb middle = readPicture(500, 500).at(250, 250);
    return {middle.r, middle.g, middle.b};
}

class CubePassTest : public OffscreenTest, public testing::WithParamInterface<CubePass> {};

TEST_P(CubePassTest, LeavesTheLastFacesNormalAndItsColour)
{
    reshape(500, 500);
    const std::array<int, 3> drawn = GetParam().shadowPass == 0 ? lastFaceAsDrawn() : std::array<int, 3>{};
    reshape(500, 500);
    drawCube(GetParam().shadowPass);
    const float down[3] = {0, 0, -1};
    float normal[3] = {};
    float colour[4] = {};
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    expectSameBits(down, normal, 3);
    if (GetParam().shadowPass != 0) {
        expectSameBits(GetParam().colour, colour, 4);
        return;
    }
    // The colour pass leaves the colour its last face shows, opaque.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(drawn[i], colour[i] * 255.0f, 1.0f) << "channel " << i << " of the last face as drawn";
    }
    EXPECT_EQ(colour[3], 1.0f) << "alpha";
}

INSTANTIATE_TEST_SUITE_P(Passes, CubePassTest, testing::ValuesIn(cubePasses), caseName<CubePass>);

// The cube alone under the view, blended as in the shadow pass, over white
// so that translucent black shows.
struct Drawn {
    Image picture;
    std::vector<std::uint32_t> depth;
};

Drawn drawBlendedCube(std::int32_t shadowPass)
{
    reshape(500, 500);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SetLight();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawCube(shadowPass);
    glDisable(GL_BLEND);
    return {readPicture(500, 500), readDepth(500, 500)};
}

class ShadowPassTest : public OffscreenTest, public testing::WithParamInterface<CubePass> {};

TEST_P(ShadowPassTest, DrawsExactlyWhatPassOneDraws)
{
    const Drawn one = drawBlendedCube(1);
    const Drawn other = drawBlendedCube(GetParam().shadowPass);
    EXPECT_TRUE(one.picture.rgb == other.picture.rgb) << "colour buffers differ";
    EXPECT_TRUE(one.depth == other.depth) << "depth buffers differ";

    // Not an empty comparison: pass 1 leaves a translucent black cube on white.
    std::size_t darkened = 0;
    for (std::size_t i = 0; i < one.picture.rgb.size(); i += 3) {
        darkened += one.picture.rgb[i] < 255 ? 1 : 0;
    }
    EXPECT_GT(darkened, 1000U) << "pixels darker than white";
}

INSTANTIATE_TEST_SUITE_P(Passes, ShadowPassTest, testing::ValuesIn(cubePasses + 2, cubePasses + std::size(cubePasses)),
                         caseName<CubePass>);

}  // namespace
