// The offscreen fixture and its read-backs.
#include "render_fixture.h"

#include "camera.h"
#include "frame.h"

void OffscreenTest::SetUp()
{
    const char* failure = "";
    // A fatal failure here makes GoogleTest skip the test body, so no test reads OpenGL state
    // without a context. TearDown still runs, and closeOffscreenContext then gets a context_ whose
    // opening failed.
    ASSERT_TRUE(openOffscreenContext(width_, height_, context_, failure)) << "offscreen OpenGL context: " << failure;
}

void OffscreenTest::TearDown()
{
    closeOffscreenContext(context_);
}

Floats16 matrix(GLenum which)
{
    // OpenGL fills this column by column: row r, column c is m[r + 4 * c].
    Floats16 m{};
    glGetFloatv(which, m.data());
    return m;
}

GLint matrixMode()
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    return mode;
}

std::array<float, 4> lightPosition0()
{
    std::array<float, 4> position{};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position.data());
    return position;
}

Image readPicture(int width, int height)
{
    return {width, height, readRgb(width, height)};
}

std::vector<std::uint32_t> readDepth(int width, int height)
{
    std::vector<std::uint32_t> depth(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Rows must be packed without gaps to fit depth: with an alignment of 8, a row of 3 values
    // would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
    return depth;
}

Image drawScene(int width, int height)
{
    reshape(width, height);
    Main_part();
    return readPicture(width, height);
}
