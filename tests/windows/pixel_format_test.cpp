// The descriptor the Win32 adapter hands ChoosePixelFormat, for the display
// flags main passes and each flag alone. Wine offers OpenGL with every
// format, so only this shows a descriptor that Windows could answer with a
// GDI-only or single-buffered format.
#include "pixel_format.h"

#include "toolkit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case {
    const char* name;
    unsigned flags;
    DWORD dwFlags;
    BYTE pixelType;
    BYTE colourBits;
    BYTE depthBits;
    BYTE stencilBits;
};

// Named in ctest's list by its name, not its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

constexpr DWORD always = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;

const Case cases[] = {
    {"mainsFlags", DISPLAY_DOUBLE | DISPLAY_STENCIL | DISPLAY_DEPTH16, always | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 24, 16,
     4},
    {"none", 0, always, PFD_TYPE_RGBA, 24, 0, 0},
    {"doubleAlone", DISPLAY_DOUBLE, always | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 24, 0, 0},
    {"indexAlone", DISPLAY_INDEX, always, PFD_TYPE_COLORINDEX, 8, 0, 0},
};

class PixelFormat : public testing::TestWithParam<Case> {};

TEST_P(PixelFormat, AsksForAWindowFormatWithOpenGL)
{
    const Case& wanted = GetParam();
    const PIXELFORMATDESCRIPTOR format = pixelFormatFor(wanted.flags);
    EXPECT_EQ(format.nSize, sizeof(PIXELFORMATDESCRIPTOR));
    EXPECT_EQ(format.nVersion, 1);
    EXPECT_EQ(format.dwFlags, wanted.dwFlags) << std::hex << "0x" << format.dwFlags;
    EXPECT_EQ(format.iPixelType, wanted.pixelType);
    EXPECT_EQ(format.cColorBits, wanted.colourBits);
    EXPECT_EQ(format.cDepthBits, wanted.depthBits);
    EXPECT_EQ(format.cStencilBits, wanted.stencilBits);
    EXPECT_EQ(format.iLayerType, PFD_MAIN_PLANE);
}

INSTANTIATE_TEST_SUITE_P(Flags, PixelFormat, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
