// One offscreen OpenGL context per test, and what the tests read back from
// it: matrices, switches, the colour and depth buffers.
#pragma once

#include "image.h"
#include "offscreen_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using Floats16 = std::array<float, 16>;

class OffscreenTest : public testing::Test {
protected:
    explicit OffscreenTest(int width = 500, int height = 500) : width_(width), height_(height) {}

    void SetUp() override;
    void TearDown() override;

private:
    OffscreenContext context_;
    int width_;
    int height_;
};

// GL_PROJECTION_MATRIX or GL_MODELVIEW_MATRIX.
Floats16 matrix(GLenum which);
GLint matrixMode();
std::array<float, 4> lightPosition0();

// The bottom-left width x height of the surface, top row first.
Image readPicture(int width, int height);
std::vector<std::uint32_t> readDepth(int width, int height);

// reshape, then one frame, then what the frame left on the surface.
Image drawScene(int width, int height);
