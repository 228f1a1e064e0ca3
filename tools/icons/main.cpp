// vadrun-icons ICON_DIRECTORY: draws the program's frame offscreen, crops it
// to the scene on a transparent background, and writes the desktop icons
// (vadrun-16.png to vadrun-256.png). They are committed, so that a build
// needs no OpenGL to install them and ships the same bytes whatever Mesa it
// has (the window's copy is made from them); a test renders them again and
// compares.
#include "render_icons.h"

#include <png.h>

#include <cstdio>
#include <string>

namespace {

bool writePng(const IconImage& icon, const std::string& path)
{
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(icon.size);
    png.height = static_cast<png_uint_32>(icon.size);
    png.format = PNG_FORMAT_RGBA;
    const int written = png_image_write_to_file(&png, path.c_str(), 0, icon.rgba.data(), 0, nullptr);
    png_image_free(&png);
    return written != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: vadrun-icons ICON_DIRECTORY\n", stderr);
        return 2;
    }
    std::vector<IconImage> icons;
    const char* failure = nullptr;
    if (!renderIcons(icons, failure)) {
        std::fprintf(stderr, "vadrun-icons: no OpenGL context: %s failed\n", failure);
        return 1;
    }
    for (const IconImage& icon : icons) {
        const std::string path = std::string(argv[1]) + "/vadrun-" + std::to_string(icon.size) + ".png";
        if (!writePng(icon, path)) {
            std::fprintf(stderr, "vadrun-icons: cannot write %s\n", path.c_str());
            return 2;
        }
    }
    return 0;
}
