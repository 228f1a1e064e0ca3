// What reshape leaves for every frame: viewport, perspective, the camera's
// view, the light placed under it and the switches, for a table of sizes.
#include "render_fixture.h"

#include "camera.h"
#include "case_name.h"
#include "float_bits.h"
#include "frame.h"
#include "scene_model.h"

#include <cmath>
#include <vector>

namespace {

struct Size {
    int width;
    int height;
};

struct ViewCase {
    const char* name;
    std::vector<Size> calls;  // in order; the last one is the size checked
};

// GoogleTest finds this overload through the argument's type and prints the case's name instead of
// its raw bytes.
void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

// Each list needs at least one call, because size() takes the last, and that last call needs a
// height above 0, because the perspective test divides by it. Zero heights therefore stand only
// before a 500 x 500 call, to show that they leave no trace.
const ViewCase viewCases[] = {
    {"square500", {{500, 500}}},
    {"vga640x480", {{640, 480}}},
    {"wide800x400", {{800, 400}}},
    {"onePixel", {{1, 1}}},
    {"zeroHeightThen500", {{500, 0}, {500, 500}}},
    {"minimisedThen500", {{0, 0}, {500, 500}}},
    {"zeroHeightBetween500s", {{500, 500}, {500, 0}, {500, 500}}},
};

// GLU builds the matrices partly in float and OpenGL keeps floats: a few
// float steps of the largest element (of the light's distance, 16.6, for
// its position) is all the difference allowed.
constexpr double tolerance = 1e-6;

// The allowance grows with the largest expected element. The camera's matrix holds its distance
// from the origin, sqrt(7 * 7 + 15 * 15) = 16.55, so with the tolerance of 1e-6 each of its
// elements may be off by about 1.66e-5.
void expectNear(const Mat4& expected, const Floats16& actual, double allowed)
{
    // Starting from 1 keeps the allowance from shrinking below `allowed` for a matrix of small
    // elements.
    double scale = 1.0;
    for (double e : expected) {
        scale = std::max(scale, std::fabs(e));
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(expected[i], actual[i], allowed * scale) << "element " << i << " (row " << i % 4 << ", column "
                                                               << i / 4 << ")";
    }
}

// The order is shared: ViewState::switches and the names in SwitchesOnWhatEveryFrameNeeds are
// matched to these by index. A new switch needs an entry in names and a larger ViewState array, or
// currentView leaves it out.
const GLenum sceneSwitches[] = {GL_DEPTH_TEST, GL_POLYGON_SMOOTH, GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL};

// Everything reshape sets, as OpenGL reports it.
struct ViewState {
    std::array<GLint, 4> viewport{};
    GLint mode = 0;
    Floats16 projection{};
    Floats16 modelView{};
    // In eye coordinates: OpenGL transforms a light's position by the model-view matrix current
    // when it is set, and reports the result.
    std::array<float, 4> light{};
    std::array<GLboolean, 5> switches{};
};

// Only queries, so taking a state between two reshape calls does not affect the second.
ViewState currentView()
{
    ViewState state;
    glGetIntegerv(GL_VIEWPORT, state.viewport.data());
    state.mode = matrixMode();
    state.projection = matrix(GL_PROJECTION_MATRIX);
    state.modelView = matrix(GL_MODELVIEW_MATRIX);
    state.light = lightPosition0();
    for (std::size_t i = 0; i < state.switches.size(); ++i) {
        state.switches[i] = glIsEnabled(sceneSwitches[i]);
    }
    return state;
}

// No tolerance here, unlike expectNear: both states come from the same reshape arithmetic in one
// context, so any difference means that earlier state leaked in.
void expectSameView(const ViewState& expected, const ViewState& actual)
{
    EXPECT_EQ(expected.viewport, actual.viewport);
    EXPECT_EQ(expected.mode, actual.mode);
    SCOPED_TRACE("projection, model-view, light");
    expectSameBits(expected.projection.data(), actual.projection.data(), 16);
    expectSameBits(expected.modelView.data(), actual.modelView.data(), 16);
    expectSameBits(expected.light.data(), actual.light.data(), 4);
    EXPECT_EQ(expected.switches, actual.switches);
}

class ViewTest : public OffscreenTest, public testing::WithParamInterface<ViewCase> {
protected:
    void SetUp() override
    {
        // The context has to be current before the first reshape. The test bodies then start from
        // what the last call left.
        OffscreenTest::SetUp();
        for (const Size& call : GetParam().calls) {
            reshape(call.width, call.height);
        }
    }

    static Size size() { return GetParam().calls.back(); }
};

TEST_P(ViewTest, ViewportCoversTheClientArea)
{
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, size().width, size().height}));
}

TEST_P(ViewTest, LeavesTheModelViewMatrixCurrent)
{
    EXPECT_EQ(matrixMode(), GL_MODELVIEW);
}

TEST_P(ViewTest, ProjectsWithA45DegreePerspective)
{
    // The cast keeps the fraction: 640 / 480 is 1.333 here, but 1 in integers, which would expect
    // a square view.
    const double aspect = static_cast<double>(size().width) / size().height;
    expectNear(perspectiveMatrix(45.0, aspect, 1.0, 100.0), matrix(GL_PROJECTION_MATRIX), tolerance);
}

TEST_P(ViewTest, ModelViewIsTheCameraAlone)
{
    // Eye, target and up direction, with z up. A translation left over from placing the light, or
    // a view multiplied onto that of an earlier call, would show here.
    expectNear(lookAtMatrix({0, -7, 15}, {0, 0, 0}, {0, 0, 1}), matrix(GL_MODELVIEW_MATRIX), tolerance);
}

TEST_P(ViewTest, LightStandsAboveTheFloorCentre)
{
    // Seen from (0, -7, 15) towards the origin, the point (0, 0, 15, 1) becomes about (0, 6.34,
    // -2.96, 1). The last coordinate stays 1, which makes it a positional light and not a
    // directional one.
    const auto expected = transform(viewMatrix(), {0, 0, 15, 1});
    const auto actual = lightPosition0();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected[i], actual[i], tolerance * 16.6) << "eye-space coordinate " << i;
    }
}

TEST_P(ViewTest, SwitchesOnWhatEveryFrameNeeds)
{
    const char* names[] = {"GL_DEPTH_TEST", "GL_POLYGON_SMOOTH", "GL_LIGHTING", "GL_LIGHT0", "GL_COLOR_MATERIAL"};
    for (std::size_t i = 0; i < std::size(sceneSwitches); ++i) {
        EXPECT_TRUE(glIsEnabled(sceneSwitches[i])) << names[i];
    }
}

// Calls don't accumulate: the sequence, even after a call of the same size,
// ends exactly where one call of its last size ends.
TEST_P(ViewTest, EndsExactlyWhereALoneCallEnds)
{
    const ViewState afterSequence = currentView();
    // This call starts from the state the sequence left, not from a fresh context. A reshape that
    // multiplied onto the current matrices would move them once more and differ.
    reshape(size().width, size().height);
    expectSameView(currentView(), afterSequence);
    // Replaying the whole sequence on top of that must also come back to the first result.
    for (const Size& call : GetParam().calls) {
        reshape(call.width, call.height);
    }
    expectSameView(afterSequence, currentView());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewTest, testing::ValuesIn(viewCases), caseName<ViewCase>);

// A minimised window reports 0 x 0; a window squashed flat, a height of 0.
const ViewCase zeroHeights[] = {
    {"width500", {{500, 0}}},
    {"minimised", {{0, 0}}},
};

class ZeroHeightTest : public OffscreenTest, public testing::WithParamInterface<ViewCase> {
protected:
    // Each of these cases has a single call, which the test makes itself; there is no SetUp here
    // that does it.
    static Size size() { return GetParam().calls.front(); }
};

TEST_P(ZeroHeightTest, LeavesAFiniteProjection)
{
    reshape(size().width, size().height);
    // As doubles, 500 / 0 is infinite and 0 / 0 is NaN; isfinite rejects both, should either reach
    // an element. No exact matrix is expected for such a size.
    const Floats16 projection = matrix(GL_PROJECTION_MATRIX);
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isfinite(projection[i])) << "element " << i << " is " << projection[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ZeroHeightTest, testing::ValuesIn(zeroHeights), caseName<ViewCase>);

// Whatever state the handler finds, it leaves the view of its size alone.
struct PriorState {
    const char* name;
    // Runs with the test's context current, between two reshape calls of the same size; lambdas
    // convert to it because they capture nothing.
    void (*set)();
};

void PrintTo(const PriorState& c, std::ostream* out) { *out << c.name; }

const PriorState priorStates[] = {
    {"projectionModeWithOtherMatrices",
     [] {
         // Changes both matrices and leaves the projection current, so reshape has to select each
         // one and reset it before use.
         glMatrixMode(GL_MODELVIEW);
         glScalef(3, 2, 1);
         glMatrixMode(GL_PROJECTION);
         glOrtho(-1, 1, -1, 1, -5, 5);
     }},
    {"textureMode",
     [] {
         glMatrixMode(GL_TEXTURE);
         glRotatef(30, 0, 0, 1);
     }},
    {"modelViewTurnedAndMoved",
     [] {
         // The mode is already the one reshape ends in, so only the matrix can go wrong: the turn
         // and move must reach neither the view nor the light.
         glMatrixMode(GL_MODELVIEW);
         glRotatef(45, 1, 0, 0);
         glTranslatef(1, 2, 3);
     }},
    {"frameAtAnotherSize",
     [] {
         reshape(640, 480);
         Main_part();
     }},
};

class PriorStateTest : public OffscreenTest, public testing::WithParamInterface<PriorState> {};

TEST_P(PriorStateTest, LeavesModelViewModeAndTheViewAlone)
{
    // The reference is taken in the fresh context, before set() disturbs anything.
    reshape(500, 500);
    const ViewState lone = currentView();
    GetParam().set();
    reshape(500, 500);
    expectSameView(lone, currentView());
}

INSTANTIATE_TEST_SUITE_P(States, PriorStateTest, testing::ValuesIn(priorStates), caseName<PriorState>);

}  // namespace
