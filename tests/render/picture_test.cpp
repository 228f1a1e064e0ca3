// The picture read back from the offscreen surface: named colours in every
// region, the shadow laid once and only on the floor, the same picture every
// frame, and no stretching when the window widens.
#include "render_fixture.h"

#include "camera.h"
#include "case_name.h"
#include "frame.h"
#include "scene_model.h"
#include "scene_probes.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace {

constexpr int side = 500;

enum class Region { edge, background, floorLit, floorInShadow, face };

struct Place {
    Region region;
    int face;  // for Region::face
};

// Which region pixel (i, j) lies in, at least margin pixels from any outline;
// Region::edge when it is nearer than that to one.
class Regions {
public:
    Regions(int width, int height)
        : floor_(floorOutline(width, height)), cube_(cubeOutline(width, height)),
          shadow_(shadowOutline(width, height))
    {
        for (int f = 0; f < 6; ++f) {
            faces_[f] = faceOutline(cubeFaces[f], width, height);
        }
    }

    [[nodiscard]] Place at(int i, int j, double margin) const
    {
        const Point2 p = {i + 0.5, j + 0.5};
        const double inCube = insideBy(cube_, p);
        if (inCube >= margin) {
            for (int f = 0; f < 6; ++f) {
                if (cameraSees(cubeFaces[f]) && insideBy(faces_[f], p) >= margin) {
                    return {Region::face, f};
                }
            }
            return {Region::edge, -1};
        }
        const double inFloor = insideBy(floor_, p);
        if (inCube > -margin || std::fabs(inFloor) < margin) {
            return {Region::edge, -1};
        }
        if (inFloor < 0) {
            return {Region::background, -1};
        }
        const double inShadow = insideBy(shadow_, p);
        if (std::fabs(inShadow) < margin) {
            return {Region::edge, -1};
        }
        return {inShadow > 0 ? Region::floorInShadow : Region::floorLit, -1};
    }

    [[nodiscard]] double insideFloor(int i, int j) const { return insideBy(floor_, {i + 0.5, j + 0.5}); }

private:
    std::vector<Point2> floor_;
    std::vector<Point2> cube_;
    std::vector<Point2> shadow_;
    std::vector<Point2> faces_[6];
};

// Pixels nearer than this to an outline may be partly covered.
constexpr double edgeMargin = 2.0;
// Probes stand further in than that, so they stay put on a window whose
// rasterisation differs by a pixel.
constexpr double probeMargin = 10.0;

ExpectedColour colourOf(Place place)
{
    switch (place.region) {
    case Region::background: return background();
    case Region::floorLit: return floorLit();
    case Region::floorInShadow: return floorInShadow();
    case Region::face: return faceColour(place.face);
    case Region::edge: break;
    }
    return {"edge", {}, 255};
}

std::string joined(const std::vector<std::string>& lines, std::size_t most = 20)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < lines.size() && i < most; ++i) {
        out << "  " << lines[i] << "\n";
    }
    if (lines.size() > most) {
        out << "  ... and " << lines.size() - most << " more\n";
    }
    return out.str();
}

std::string pixelFailure(int i, int j, const ExpectedColour& expected, Rgb seen)
{
    std::ostringstream out;
    out << "(" << i << ", " << j << "): expected " << expected.name << " " << describe(expected.rgb) << " +-"
        << expected.tolerance << ", seen " << describe(seen);
    return out.str();
}

bool grey(Rgb c) { return c.r == c.g && c.g == c.b; }

// A pixel of the cube: each face has a channel lit to at least 0.72.
bool cubeColoured(Rgb c) { return std::max({c.r, c.g, c.b}) >= 150; }

// Fixture checks: these test the scene model and the probe table that the
// picture tests here and on the X server rely on, not the program. A probe
// on an edge or a region left unprobed would let those tests pass or fail
// for the wrong reason.
TEST(ProbeTableFixtureCheck, EveryProbeLiesWellInsideItsRegion)
{
    const Regions regions(side, side);
    for (const Probe& probe : sceneProbes()) {
        const Place place = regions.at(probe.x, probe.y, probeMargin);
        EXPECT_STREQ(colourOf(place).name, probe.expected.name)
            << probe.where << " at (" << probe.x << ", " << probe.y << ") is not " << probeMargin
            << " pixels inside a region of its colour";
    }
}

TEST(ProbeTableFixtureCheck, ProbesEveryRegionTheCameraSees)
{
    std::vector<std::string> names = {background().name, floorLit().name, floorInShadow().name};
    for (const CubeFace& face : cubeFaces) {
        if (cameraSees(face)) {
            names.emplace_back(face.name);
        }
    }
    EXPECT_EQ(names.size(), 6U) << "three faces of the cube face the camera";
    for (const std::string& name : names) {
        const auto probes = sceneProbes();
        const auto count = std::count_if(probes.begin(), probes.end(),
                                         [&name](const Probe& p) { return name == p.expected.name; });
        EXPECT_GE(count, 2) << name;
    }
}

TEST(ProbeTableFixtureCheck, FacesLightUniformly)
{
    // Every corner of a seen face lights to the same value, so a face shows
    // one colour: the tolerance is the base one, not widened by a spread.
    for (int f = 0; f < 6; ++f) {
        if (cameraSees(cubeFaces[f])) {
            EXPECT_EQ(faceColour(f).tolerance, 2) << cubeFaces[f].name;
        }
    }
    EXPECT_EQ(floorLit().tolerance, 1);
}

using PictureTest = OffscreenTest;

TEST_F(PictureTest, ProbesSeeTheirColours)
{
    const std::vector<std::string> failures = checkScenePicture(drawScene(side, side));
    EXPECT_TRUE(failures.empty()) << failures.size() << " probes failed:\n" << joined(failures, 100);
}

TEST_F(PictureTest, SecondFrameIsTheFirst)
{
    const Image first = drawScene(side, side);
    Main_part();
    const Image second = readPicture(side, side);
    EXPECT_TRUE(first.rgb == second.rgb);
}

// Floor pixels darker than one layer of shadow: laid twice or more.
int overDarkened(const Image& picture, const Regions& regions)
{
    const ExpectedColour once = floorInShadow();
    int count = 0;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const Rgb seen = picture.at(i, j);
            count += regions.insideFloor(i, j) >= 1.0 && grey(seen) && seen.r < once.rgb.r - once.tolerance ? 1 : 0;
        }
    }
    return count;
}

// The shadow is laid once: every pixel of the floor that is no brighter than
// the floor is the floor or the floor under one layer, never under two.
TEST_F(PictureTest, NoPixelIsDarkenedTwice)
{
    const Regions regions(side, side);
    // Fixture check: the flattened faces overlap, so this test can fail.
    // With the stencil's writes masked off (the frame leaves the mask at
    // OpenGL's default), the program's own frame lays the shadow twice
    // wherever depth rounding lets a later face pass.
    reshape(side, side);
    glStencilMask(0);
    Main_part();
    glStencilMask(~0U);
    const int unstencilled = overDarkened(readPicture(side, side), regions);
    RecordProperty("darkenedMoreThanOnceWithoutTheStencil", unstencilled);
    EXPECT_GT(unstencilled, 0) << "without the stencil no shadow pixel is laid twice: nothing here could fail";

    const Image picture = drawScene(side, side);
    const ExpectedColour lit = floorLit();
    const ExpectedColour once = floorInShadow();
    const ExpectedColour twice = floorDarkenedTwice();
    std::vector<std::string> failures;
    int darkenedTwice = 0;
    int inShadow = 0;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const Rgb seen = picture.at(i, j);
            if (regions.insideFloor(i, j) < 1.0 || std::max({seen.r, seen.g, seen.b}) > lit.rgb.r + lit.tolerance) {
                continue;
            }
            inShadow += matches(seen, once) ? 1 : 0;
            if (!matches(seen, lit) && !matches(seen, once)) {
                darkenedTwice += matches(seen, twice) ? 1 : 0;
                failures.push_back(pixelFailure(i, j, once, seen));
            }
        }
    }
    EXPECT_GT(inShadow, 5000) << "shadow pixels";
    EXPECT_EQ(darkenedTwice, 0) << "pixels at " << describe(twice.rgb) << ", darkened twice";
    EXPECT_TRUE(failures.empty()) << failures.size() << " floor pixels neither lit nor in shadow:\n"
                                  << joined(failures);
}

TEST_F(PictureTest, ShadowLiesWithinReachOfTheOrigin)
{
    for (const Vec3& corner : shadowCorners()) {
        EXPECT_LE(std::fabs(corner.x), 2.7);
        EXPECT_LE(std::fabs(corner.y), 2.7);
    }
    // Every pixel the shadow darkens shows a point of the shadow plane that
    // far from the origin at most, well inside the floor's 4.
    const Image picture = drawScene(side, side);
    const ExpectedColour shadow = floorInShadow();
    int shadowPixels = 0;
    std::vector<std::string> failures;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            if (!matches(picture.at(i, j), shadow)) {
                continue;
            }
            ++shadowPixels;
            const Vec3 p = pointOnPlaneSeenAt(i, j, shadowPlaneHeight, side, side);
            if (std::fabs(p.x) > 2.7 || std::fabs(p.y) > 2.7) {
                std::ostringstream out;
                out << "(" << i << ", " << j << ") shows shadow at (" << p.x << ", " << p.y << ")";
                failures.push_back(out.str());
            }
        }
    }
    EXPECT_GT(shadowPixels, 5000);
    EXPECT_TRUE(failures.empty()) << failures.size() << " shadow pixels too far out:\n" << joined(failures);
}

// Every pixel well inside a region shows that region's colour. The faces'
// cases also show that the shadow never darkens the cube.
struct RegionCase {
    const char* name;
    Place place;
};

void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.name; }

const RegionCase regionCases[] = {
    {"background", {Region::background, -1}},
    {"floorLit", {Region::floorLit, -1}},
    {"floorInShadow", {Region::floorInShadow, -1}},
    {"redFace", {Region::face, 0}},
    {"greenFace", {Region::face, 2}},
    {"blueFace", {Region::face, 4}},
};

class RegionTest : public OffscreenTest, public testing::WithParamInterface<RegionCase> {};

TEST_P(RegionTest, EveryPixelWellInsideShowsItsColour)
{
    const Place wanted = GetParam().place;
    const ExpectedColour expected = colourOf(wanted);
    const Image picture = drawScene(side, side);
    const Regions regions(side, side);
    int pixels = 0;
    std::vector<std::string> failures;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const Place place = regions.at(i, j, edgeMargin);
            if (place.region != wanted.region || place.face != wanted.face) {
                continue;
            }
            ++pixels;
            const Rgb seen = picture.at(i, j);
            if (!matches(seen, expected)) {
                failures.push_back(pixelFailure(i, j, expected, seen));
            }
        }
    }
    EXPECT_GT(pixels, 2000) << "pixels in the region";
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << pixels << " pixels differ:\n" << joined(failures);
}

INSTANTIATE_TEST_SUITE_P(Regions, RegionTest, testing::ValuesIn(regionCases), caseName<RegionCase>);

struct Extent {
    int width;
    int height;
};

Extent cubeExtent(const Image& picture)
{
    int left = picture.width;
    int right = -1;
    int top = picture.height;
    int bottom = -1;
    for (int j = 0; j < picture.height; ++j) {
        for (int i = 0; i < picture.width; ++i) {
            if (cubeColoured(picture.at(i, j))) {
                left = std::min(left, i);
                right = std::max(right, i);
                top = std::min(top, j);
                bottom = std::max(bottom, j);
            }
        }
    }
    return {right - left + 1, bottom - top + 1};
}

Extent modelCubeExtent(int width, int height)
{
    const std::vector<Point2> outline = cubeOutline(width, height);
    double left = width;
    double right = 0;
    double top = height;
    double bottom = 0;
    for (const Point2& p : outline) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {static_cast<int>(std::lround(right - left)), static_cast<int>(std::lround(bottom - top))};
}

// Room for both pictures on one surface; each is drawn in its bottom-left.
class WidePictureTest : public OffscreenTest {
protected:
    WidePictureTest() : OffscreenTest(800, 500) {}
};

TEST_F(WidePictureTest, CubeKeepsItsShapeWhenTheWindowWidens)
{
    const Extent square = cubeExtent(drawScene(500, 500));
    const Extent wide = cubeExtent(drawScene(800, 400));
    // Two pixels of the lower window's height.
    constexpr double tolerance = 2.0 / 400.0;
    EXPECT_NEAR(square.width / 500.0, wide.width / 400.0, tolerance)
        << "cube " << square.width << " pixels wide at 500 x 500, " << wide.width << " at 800 x 400";
    EXPECT_NEAR(square.height / 500.0, wide.height / 400.0, tolerance)
        << "cube " << square.height << " pixels high at 500 x 500, " << wide.height << " at 800 x 400";
    const Extent model = modelCubeExtent(500, 500);
    EXPECT_NEAR(square.width, model.width, 2);
    EXPECT_NEAR(square.height, model.height, 2);
}

}  // namespace
