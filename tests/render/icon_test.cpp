// The committed icons are the program's own picture: drawn again from the
// scene as it is now, each desktop icon matches its file.
#include "png_file.h"
#include "render_icons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef ICON_DIRECTORY
#error "ICON_DIRECTORY names the folder of the desktop icons"
#endif

namespace {

// Another Mesa may round the lighting a step or two differently, and
// averaging keeps that small; a changed scene differs by far more.
const int tolerance = 4;

int channel(unsigned long argb, int shift)
{
    return static_cast<int>((argb >> static_cast<unsigned>(shift)) & 0xffU);
}

testing::AssertionResult matchesFile(const IconImage& fresh)
{
    const std::string path = ICON_DIRECTORY "/vadrun-" + std::to_string(fresh.size) + ".png";
    const ArgbImage committed = readPngArgb(path);
    if (committed.width != fresh.size || committed.height != fresh.size) {
        return testing::AssertionFailure() << "no " << fresh.size << " x " << fresh.size << " icon in " << path;
    }
    int wrong = 0;
    std::string first;
    for (std::size_t i = 0; i < committed.argb.size(); ++i) {
        const unsigned char* seen = &fresh.rgba[4 * i];
        const int expected[4] = {channel(committed.argb[i], 16), channel(committed.argb[i], 8),
                                 channel(committed.argb[i], 0), channel(committed.argb[i], 24)};
        for (int c = 0; c < 4; ++c) {
            if (std::abs(seen[c] - expected[c]) > tolerance) {
                if (wrong++ == 0) {
                    first = "first at (" + std::to_string(i % fresh.size) + ", " + std::to_string(i / fresh.size) +
                            ") channel " + "RGBA"[c] + ": file " + std::to_string(expected[c]) + ", drawn " +
                            std::to_string(seen[c]);
                }
                break;
            }
        }
    }
    if (wrong != 0) {
        return testing::AssertionFailure() << wrong << " pixels of " << path << " differ from the scene drawn now by more than "
                                           << tolerance << "; " << first
                                           << ". If the scene changed on purpose, run: cmake --build --preset default --target icons";
    }
    return testing::AssertionSuccess();
}

TEST(Icons, MatchTheSceneDrawnNow)
{
    std::vector<IconImage> icons;
    const char* failure = nullptr;
    ASSERT_TRUE(renderIcons(icons, failure)) << failure << " failed";
    ASSERT_EQ(icons.size(), std::size(desktopIconSizes));
    for (const IconImage& icon : icons) {
        EXPECT_TRUE(matchesFile(icon));
    }
}

}  // namespace
