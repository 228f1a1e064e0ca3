// No pixel of a face the camera cannot see: along the cube's outline front
// and back faces meet at equal depth, and at some sizes rounding let a back
// face win the depth test there.
#include "render_fixture.h"

#include "case_name.h"
#include "scene_model.h"
#include "scene_probes.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

struct PictureSize {
    const char* name;
    int width;
    int height;
};

void PrintTo(const PictureSize& c, std::ostream* out) { *out << c.name; }

// The first five showed pixels of the magenta, yellow or cyan face on the
// outline before the back faces were culled; the rest are common sizes and
// the one i3 tiles the window to.
const PictureSize sizes[] = {
    {"w800x600", 800, 600},
    {"w1680x1050", 1680, 1050},
    {"w1920x1200", 1920, 1200},
    {"w3840x2160", 3840, 2160},
    {"w4096x4096", 4096, 4096},
    {"w500x500", 500, 500},
    {"w800x400", 800, 400},
    {"w1920x1080", 1920, 1080},
    {"w1276x1004", 1276, 1004},
};

// A lit face shows its own channels and none of the others; the faces'
// colours differ in which channels they have, so that says which face a
// pixel belongs to. Floor and shadow are grey, the background black.
bool showsHueOf(Rgb seen, const CubeFace& face)
{
    const int channels[3] = {seen.r, seen.g, seen.b};
    for (int c = 0; c < 3; ++c) {
        const bool lit = channels[c] >= 40;
        const bool dark = channels[c] <= 8;
        if (face.colour[c] > 0 ? !lit : !dark) {
            return false;
        }
    }
    return true;
}

class HiddenFaceTest : public OffscreenTest, public testing::WithParamInterface<PictureSize> {
protected:
    HiddenFaceTest() : OffscreenTest(GetParam().width, GetParam().height) {}
};

TEST_P(HiddenFaceTest, NoPixelShowsAFaceTheCameraCannotSee)
{
    const int width = GetParam().width;
    const int height = GetParam().height;
    const Image picture = drawScene(width, height);
    std::vector<std::string> failures;
    int seenFacePixels = 0;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const Rgb seen = picture.at(i, j);
            for (const CubeFace& face : cubeFaces) {
                const bool hue = showsHueOf(seen, face);
                seenFacePixels += hue && cameraSees(face) ? 1 : 0;
                if (hue && !cameraSees(face) && failures.size() < 20) {
                    std::ostringstream out;
                    out << "(" << i << ", " << j << "): " << describe(seen) << ", the " << face.name;
                    failures.push_back(out.str());
                }
            }
        }
    }
    // Not an empty check: the faces that face the camera are found by hue.
    EXPECT_GT(seenFacePixels, width * height / 50) << "pixels of the faces the camera sees";
    std::ostringstream list;
    for (const std::string& failure : failures) {
        list << "\n  " << failure;
    }
    EXPECT_TRUE(failures.empty()) << "pixels of hidden faces at " << width << " x " << height << ":" << list.str();
}

INSTANTIATE_TEST_SUITE_P(Sizes, HiddenFaceTest, testing::ValuesIn(sizes), caseName<PictureSize>);

}  // namespace
