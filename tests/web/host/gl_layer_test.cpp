// The OpenGL layer on a recording stand-in for WebGL: its matrix stacks and
// errors, its lighting of what it sends, and the WebGL calls one frame of
// the scene makes. The colours expected are OpenGL 1.1's lighting sums
// worked out by hand: with light 0 white and straight ahead, no light
// ambient and no specular, a corner is lit to 0.2 x ambient + d x diffuse
// of its material, d the cosine between its normal and the light.
#include "gl_layer_state.h"
#include "gl_math.h"
#include "recording_webgl.h"
#include "webgl_draw.h"

#include "camera.h"
#include "frame.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

int swaps = 0;

void swapBuffers()
{
    ++swaps;
}

namespace {

constexpr float closeEnough = 1.0e-5f;

struct Corner {
    Vec4 position;  // clip coordinates
    Vec4 colour;
};

// One quad with its four corners at (x, y, z), and its first corner as the
// layer sent it to WebGL.
Corner sendQuadAt(float x, float y, float z)
{
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glVertex3f(x, y, z);
    }
    glEnd();
    const std::vector<float>& f = recordedWebGL().lastUpload;
    if (f.size() < 8) {
        ADD_FAILURE() << "the quad reached WebGL with " << f.size() << " floats";
        return {};
    }
    return {{f[0], f[1], f[2], f[3]}, {f[4], f[5], f[6], f[7]}};
}

class GlLayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetLayerState();
        recordedWebGL() = {};
        swaps = 0;
    }
};

struct StackCase {
    const char* what;
    GLenum mode;
    int pushes;  // each after a translation by 1 along x, so that entry k
                 // below the top holds k + 1 of them, and the top k
    int pops;
    GLenum error;  // the first one recorded
    float x;       // where the origin lands then
};

TEST_F(GlLayerTest, StacksKeepTheirBoundsAsOpenGLDoes)
{
    const StackCase cases[] = {
        {"31 pushes fill the model-view stack", GL_MODELVIEW, 31, 0, GL_NO_ERROR, 31},
        {"a 32nd push overflows and adds no entry", GL_MODELVIEW, 32, 1, GL_STACK_OVERFLOW, 31},
        {"each pop goes back to the entry below", GL_MODELVIEW, 3, 2, GL_NO_ERROR, 2},
        {"a pop of the last entry underflows and keeps it", GL_MODELVIEW, 2, 3, GL_STACK_UNDERFLOW, 1},
        {"the first error is kept, a later one lost", GL_MODELVIEW, 32, 33, GL_STACK_OVERFLOW, 1},
        {"31 pushes fill the projection stack", GL_PROJECTION, 31, 0, GL_NO_ERROR, 31},
        {"a 32nd projection push overflows", GL_PROJECTION, 32, 1, GL_STACK_OVERFLOW, 31},
        {"a projection pop of the last entry underflows", GL_PROJECTION, 0, 1, GL_STACK_UNDERFLOW, 0},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        glMatrixMode(c.mode);
        for (int i = 0; i < c.pushes; ++i) {
            glTranslatef(1, 0, 0);
            glPushMatrix();
        }
        for (int i = 0; i < c.pops; ++i) {
            glPopMatrix();
        }
        EXPECT_EQ(glGetError(), c.error);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "reading the error clears it";
        EXPECT_NEAR(sendQuadAt(0, 0, 0).position.x, c.x, closeEnough);
    }
}

struct RefusalCase {
    const char* what;
    void (*calls)();
    GLenum error;
};

TEST_F(GlLayerTest, CallsTheLayerRefusesAreRecorded)
{
    const RefusalCase cases[] = {
        {"glBegin with a mode the layer does not draw", [] { glBegin(0x0004); }, GL_INVALID_ENUM},
        {"glEnd with no glBegin", [] { glEnd(); }, GL_INVALID_OPERATION},
        {"glBegin inside glBegin", [] { glBegin(GL_QUADS); glBegin(GL_QUADS); }, GL_INVALID_OPERATION},
        {"a matrix call inside glBegin", [] { glBegin(GL_QUADS); glPushMatrix(); }, GL_INVALID_OPERATION},
        {"glEnable inside glBegin", [] { glBegin(GL_QUADS); glEnable(GL_BLEND); }, GL_INVALID_OPERATION},
        {"a capability the layer does not cover", [] { glEnable(0x0BA1); }, GL_INVALID_ENUM},
        {"a light other than light 0", [] { glLightfv(GL_LIGHT0 + 1, GL_DIFFUSE, std::vector<float>(4).data()); },
         GL_INVALID_ENUM},
        {"a light parameter the layer does not cover", [] { glLightfv(GL_LIGHT0, 0x1202, std::vector<float>(4).data()); },
         GL_INVALID_ENUM},
        {"the texture matrix", [] { glMatrixMode(0x1702); }, GL_INVALID_ENUM},
        {"polygon smoothing is taken, and does nothing", [] { glEnable(GL_POLYGON_SMOOTH); }, GL_NO_ERROR},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.calls();
        EXPECT_EQ(glGetError(), c.error);
    }
}

void lightFromTheFront()
{
    const GLfloat none[4] = {0, 0, 0, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat ahead[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_POSITION, ahead);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
}

void drawOneQuad()
{
    sendQuadAt(0, 0, 0);
}

// The material's own colours, 0.2 ambient and 0.8 diffuse: lit straight on
// 0.04 + 0.8, and from the side 0.04.
constexpr float litStraightOn = 0.84f;
constexpr float litSideways = 0.04f;
// A point light 1 above the origin, seen from a corner 10 along y.
const float litFromAfar = 0.04f + 0.8f / std::sqrt(101.0f);

struct LitCase {
    const char* what;
    void (*before)();  // the calls before the quad at the origin
    Vec4 expected;
};

TEST_F(GlLayerTest, CornersAreLitAsOpenGLLightsThem)
{
    const LitCase cases[] = {
        {"unlit, the current colour", [] { glColor4f(0.1f, 0.2f, 0.3f, 0.4f); }, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"the current colour outlives glEnd",
         [] {
             glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
             drawOneQuad();
         },
         {0.1f, 0.2f, 0.3f, 0.4f}},
        {"colour material off: the material's own colours",
         [] {
             lightFromTheFront();
             glColor4f(0.5f, 0.25f, 0, 0.5f);
         },
         {litStraightOn, litStraightOn, litStraightOn, 1}},
        {"colour material on: ambient and diffuse follow glColor",
         [] {
             lightFromTheFront();
             glEnable(GL_COLOR_MATERIAL);
             glColor4f(0.5f, 0.25f, 0, 0.5f);
         },
         {0.6f, 0.3f, 0, 0.5f}},
        {"colour material switched on takes the current colour at once",
         [] {
             lightFromTheFront();
             glColor4f(0.5f, 0.25f, 0, 1);
             glEnable(GL_COLOR_MATERIAL);
         },
         {0.6f, 0.3f, 0, 1}},
        {"colour material switched off keeps the last colour",
         [] {
             lightFromTheFront();
             glEnable(GL_COLOR_MATERIAL);
             glColor4f(0.5f, 0.25f, 0, 1);
             glDisable(GL_COLOR_MATERIAL);
             glColor4f(1, 1, 1, 1);
         },
         {0.6f, 0.3f, 0, 1}},
        {"the current normal outlives glEnd",
         [] {
             lightFromTheFront();
             glNormal3d(1, 0, 0);
             drawOneQuad();
         },
         {litSideways, litSideways, litSideways, 1}},
        {"the last normal sent counts",
         [] {
             lightFromTheFront();
             glNormal3d(1, 0, 0);
             const GLfloat ahead[3] = {0, 0, 1};
             glNormal3fv(ahead);
         },
         {litStraightOn, litStraightOn, litStraightOn, 1}},
        {"the light takes the model-view of its glLightfv",
         [] {
             glRotatef(90, 1, 0, 0);  // turns y onto z
             const GLfloat up[4] = {0, 1, 0, 0};
             glLightfv(GL_LIGHT0, GL_POSITION, up);
             glLoadIdentity();
             glEnable(GL_LIGHT0);
             glEnable(GL_LIGHTING);
         },
         {litStraightOn, litStraightOn, litStraightOn, 1}},
        {"a later model-view moves the corner, not the light",
         [] {
             const GLfloat above[4] = {0, 0, 1, 1};
             glLightfv(GL_LIGHT0, GL_POSITION, above);
             glEnable(GL_LIGHT0);
             glEnable(GL_LIGHTING);
             glTranslatef(0, 10, 0);
         },
         {litFromAfar, litFromAfar, litFromAfar, 1}},
        {"a light placed under a translation stays there",
         [] {
             glTranslatef(0, 10, 0);
             const GLfloat above[4] = {0, 0, 1, 1};
             glLightfv(GL_LIGHT0, GL_POSITION, above);
             glLoadIdentity();
             glEnable(GL_LIGHT0);
             glEnable(GL_LIGHTING);
         },
         {litFromAfar, litFromAfar, litFromAfar, 1}},
        {"a new model-view turns the normals anew",
         [] {
             lightFromTheFront();
             glRotatef(90, 0, 1, 0);  // the normal sideways
             drawOneQuad();
             glLoadIdentity();
         },
         {litStraightOn, litStraightOn, litStraightOn, 1}},
        {"a pop turns the normals back",
         [] {
             lightFromTheFront();
             glPushMatrix();
             glRotatef(90, 0, 1, 0);
             drawOneQuad();
             glPopMatrix();
         },
         {litStraightOn, litStraightOn, litStraightOn, 1}},
    };
    for (const LitCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.before();
        const Vec4 seen = sendQuadAt(0, 0, 0).colour;
        EXPECT_NEAR(seen.x, c.expected.x, closeEnough);
        EXPECT_NEAR(seen.y, c.expected.y, closeEnough);
        EXPECT_NEAR(seen.z, c.expected.z, closeEnough);
        EXPECT_NEAR(seen.w, c.expected.w, closeEnough);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The state calls, the upload and the draw of one batch of triangles.
struct Draw {
    bool cull;
    bool blend;  // and the shadow's stencil
    int vertices;
};

std::vector<std::string> callsOf(const Draw& draw)
{
    const std::string blended = draw.blend ? "enable " : "disable ";
    return {
        "enable DEPTH_TEST",
        blended + "BLEND",
        std::string(draw.cull ? "enable " : "disable ") + "CULL_FACE",
        blended + "STENCIL_TEST",
        draw.blend ? "blendFunc 0x302 0x303" : "blendFunc 0x1 0x0",
        draw.blend ? "stencilFunc 0x202 0 0xFFFFFFFF" : "stencilFunc 0x207 0 0xFFFFFFFF",
        draw.blend ? "stencilOp 0x1E00 0x1E00 0x1E02" : "stencilOp 0x1E00 0x1E00 0x1E00",
        "bufferData " + std::to_string(draw.vertices * static_cast<int>(sizeof(ClipVertex))),
        "drawArrays 4 0 " + std::to_string(draw.vertices),
    };
}

TEST_F(GlLayerTest, OneFrameOfTheSceneSendsThreeDrawsAndTheirState)
{
    prepareWebGL();
    ASSERT_EQ(webGLPrepared(), nullptr);
    reshape(500, 500);
    EXPECT_EQ(recordedWebGL().calls.back(), "viewport 0 0 500 500");
    recordedWebGL().calls.clear();
    Main_part();

    const Draw draws[] = {
        {false, false, 6},  // the floor: one quad
        {true, false, 36},  // the cube, its back faces culled
        {false, true, 36},  // its shadow, blended once a pixel
    };
    std::vector<std::string> expected = {"clear 0x4500"};
    for (const Draw& draw : draws) {
        const std::vector<std::string> calls = callsOf(draw);
        expected.insert(expected.end(), calls.begin(), calls.end());
    }
    EXPECT_EQ(recordedWebGL().calls, expected);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the scene's calls are all the layer's";
}

}  // namespace
