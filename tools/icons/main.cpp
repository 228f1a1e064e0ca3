// vadrun-icons ICON_DIRECTORY HEADER: draws the program's frame offscreen,
// crops it to the scene on a transparent background, and writes the desktop
// icons (vadrun-48.png to vadrun-256.png) and the window icon's pixels as a
// C++ header, all from the same scaled pictures. Its output is committed,
// so that a build needs no OpenGL to install them and ships the same bytes
// whatever Mesa it has; a test renders them again and compares.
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

void writeHeaderIcon(std::FILE* out, const IconImage& icon)
{
    std::fprintf(out, "    %d, %d,", icon.size, icon.size);
    const int pixels = icon.size * icon.size;
    for (int i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &icon.rgba[4 * static_cast<std::size_t>(i)];
        const unsigned long argb = static_cast<unsigned long>(p[3]) << 24U | static_cast<unsigned long>(p[0]) << 16U |
                                   static_cast<unsigned long>(p[1]) << 8U | p[2];
        std::fprintf(out, "%s0x%08lx,", i % 8 == 0 ? "\n    " : " ", argb);
    }
    std::fputc('\n', out);
}

bool writeHeader(const std::vector<IconImage>& icons, const char* path)
{
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        return false;
    }
    std::fputs("// The window's icon as _NET_WM_ICON holds it: for each size its width and\n"
               "// height, then its pixels as ARGB, top row first. Made by vadrun-icons with\n"
               "// the same pixels as desktop/icons; not edited by hand.\n"
               "#pragma once\n\n"
               "// Longs, as Xlib takes the items of a format-32 property.\n"
               "const unsigned long windowIconPixels[] = {\n",
               out);
    for (const IconImage& icon : icons) {
        for (const int size : windowIconSizes) {
            if (icon.size == size) {
                writeHeaderIcon(out, icon);
            }
        }
    }
    std::fputs("};\n", out);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: vadrun-icons ICON_DIRECTORY HEADER\n", stderr);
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
    if (!writeHeader(icons, argv[2])) {
        std::fprintf(stderr, "vadrun-icons: cannot write %s\n", argv[2]);
        return 2;
    }
    return 0;
}
