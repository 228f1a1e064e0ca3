// Expected colours from c * (0.9 + max(0, N.L)), clamped, per vertex; the
// probes sit at least 10 pixels inside their regions (a test checks that).
#include "scene_probes.h"

#include "scene_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// The probe coordinates are written for this square size, and checkResizedScenePicture divides by
// it, so changing it means placing all the probes again.
constexpr int side = 500;
// This index and the two below pick rows of cubeFaces, so they must follow that table's order.
constexpr int blueFace = 4;
constexpr int redFace = 0;
constexpr int greenFace = 2;

// The channels of corners lit differently are interpolated between them, so
// the expected colour is the middle of their range and the tolerance grows
// by half of it.
ExpectedColour gouraud(const char* name, const std::array<double, 3> (&corners)[4], int tolerance)
{
    ExpectedColour expected{name, {}, tolerance};
    int widest = 0;
    int* channels[3] = {&expected.rgb.r, &expected.rgb.g, &expected.rgb.b};
    for (int c = 0; c < 3; ++c) {
        double low = corners[0][c];
        double high = corners[0][c];
        for (const auto& corner : corners) {
            low = std::min(low, corner[c]);
            high = std::max(high, corner[c]);
        }
        *channels[c] = static_cast<int>(std::lround((low + high) / 2.0));
        // A channel running from 200 to 207 is expected at 204, the rounded 203.5, and its half
        // spread of 3.5 is rounded up to 4. With a base tolerance of 1 it may differ by 5, so both
        // ends still match. The widest channel sets the tolerance for all three.
        widest = std::max(widest, static_cast<int>(std::ceil((high - low) / 2.0)));
    }
    expected.tolerance += widest;
    return expected;
}

// Blending scales the stored 8-bit floor, not the exact lit value.
ExpectedColour floorUnderLayers(const char* name, int layers)
{
    const ExpectedColour lit = floorLit();
    // The layers are applied as one factor and rounded once: two layers keep 0.5625, so a stored
    // 200 becomes 112.5 and then 113.
    const double keep = std::pow(0.75, layers);
    const auto darken = [keep](int channel) { return static_cast<int>(std::lround(keep * channel)); };
    return {name, {darken(lit.rgb.r), darken(lit.rgb.g), darken(lit.rgb.b)}, 1};
}

}  // namespace

ExpectedColour background()
{
    // The tolerance is zero: a background pixel must be exactly black.
    return {"background", {0, 0, 0}, 0};
}

ExpectedColour floorLit()
{
    std::array<double, 3> corners[4];
    // The floor's corners and its upward normal are already in world coordinates, so they go to
    // litColour as they are, while faceColour has to move the cube's first.
    for (int i = 0; i < 4; ++i) {
        // cppcheck 2.10 takes the size of the std::array for the C array's.
        // cppcheck-suppress containerOutOfBounds
        corners[i] = litColour(floorColour, floorCorners[i], {0, 0, 1});
    }
    return gouraud("floorLit", corners, 1);
}

ExpectedColour floorInShadow()
{
    return floorUnderLayers("floorInShadow", 1);
}

ExpectedColour floorDarkenedTwice()
{
    return floorUnderLayers("floorDarkenedTwice", 2);
}

ExpectedColour faceColour(int face)
{
    // The index is not checked, so face must be from 0 to 5.
    const CubeFace& f = cubeFaces[face];
    std::array<double, 3> corners[4];
    for (int i = 0; i < 4; ++i) {
        // cppcheck 2.10 takes the size of the std::array for the C array's.
        // cppcheck-suppress containerOutOfBounds
        corners[i] = litColour(f.colour, cubeToWorld(f.vertices[i]), cubeDirectionToWorld(f.normal));
    }
    return gouraud(f.name, corners, 2);
}

bool matches(Rgb seen, const ExpectedColour& expected)
{
    // Each channel is compared on its own and the limit itself still matches: with a tolerance of
    // 1, 149 passes for 150 and 148 does not.
    return std::abs(seen.r - expected.rgb.r) <= expected.tolerance
        && std::abs(seen.g - expected.rgb.g) <= expected.tolerance
        && std::abs(seen.b - expected.rgb.b) <= expected.tolerance;
}

std::string describe(Rgb colour)
{
    std::ostringstream out;
    out << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
    return out.str();
}

std::vector<Probe> sceneProbes()
{
    const ExpectedColour black = background();
    const ExpectedColour lit = floorLit();
    const ExpectedColour shadow = floorInShadow();
    return {
        {"top-left corner", 20, 20, black},
        {"top-right corner", 480, 20, black},
        {"bottom-left corner", 20, 480, black},
        {"bottom-right corner", 480, 480, black},
        {"above the cube", 250, 35, black},
        {"left of the floor", 60, 250, black},
        {"right of the floor", 440, 250, black},
        {"below the floor", 250, 450, black},
        {"floor left of the shadow", 150, 260, lit},
        {"floor, near left", 130, 370, lit},
        {"floor, near middle", 250, 370, lit},
        {"floor, near right", 370, 370, lit},
        {"floor right of the shadow", 360, 300, lit},
        {"floor, far left", 135, 200, lit},
        {"floor left of the cube", 150, 160, lit},
        {"floor right of the cube", 370, 200, lit},
        {"shadow centre", 250, 250, shadow},
        {"shadow, left", 180, 250, shadow},
        {"shadow, near", 210, 290, shadow},
        {"shadow, right", 300, 250, shadow},
        {"blue face centre", 217, 141, faceColour(blueFace)},
        {"blue face, upper left", 200, 110, faceColour(blueFace)},
        {"red face centre", 278, 107, faceColour(redFace)},
        {"red face, right", 300, 120, faceColour(redFace)},
        {"green face centre", 276, 180, faceColour(greenFace)},
        {"green face, lower left", 260, 190, faceColour(greenFace)},
    };
}

std::vector<std::string> checkScenePicture(const Image& picture)
{
    // A wrong size gives this one message and no probe is run, so the list doesn't fill with
    // colour failures that all have the same cause.
    if (picture.width != side || picture.height != side) {
        std::ostringstream out;
        out << "picture is " << picture.width << " x " << picture.height << ", the probes need " << side << " x "
            << side;
        return {out.str()};
    }
    return checkResizedScenePicture(picture);
}

std::vector<std::string> checkResizedScenePicture(const Image& picture)
{
    std::vector<std::string> failures;
    for (const Probe& probe : sceneProbes()) {
        // From the centre in picture heights, at pixel centres; the identity
        // for 500 x 500.
        const double across = (probe.x + 0.5 - side / 2.0) / side;
        // The half pixel makes this the distance of the pixel's centre, not its edge, from the
        // middle of the picture.
        const double down = (probe.y + 0.5 - side / 2.0) / side;
        // Height scales both directions. In an 800 x 600 picture the probe at (20, 20) has across
        // = -0.459, so x = floor(400 - 275.4) = 124 and y = floor(300 - 275.4) = 24. A plain cast
        // would round -0.4 up to column 0 and test a pixel the probe has left, which floor avoids.
        const int x = static_cast<int>(std::floor(picture.width / 2.0 + across * picture.height));
        const int y = static_cast<int>(std::floor(picture.height / 2.0 + down * picture.height));
        // A 200 x 500 picture is too narrow for the probe at column 20, which lands at -130 and is
        // skipped. An empty result therefore speaks only for the probes that fell inside.
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
            continue;
        }
        const Rgb seen = picture.at(x, y);
        if (!matches(seen, probe.expected)) {
            std::ostringstream out;
            out << probe.where << " at (" << x << ", " << y << "): expected " << probe.expected.name << " "
                << describe(probe.expected.rgb) << " +-" << probe.expected.tolerance << ", seen " << describe(seen);
            failures.push_back(out.str());
        }
    }
    return failures;
}
