// window-icon-header HEADER PNG...: the window's icon as a C++ header, made
// by the build from the committed desktop icons, so that they are its one
// source. Reads files only: the build needs no OpenGL for it.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Each size as _NET_WM_ICON holds it: width, height, then ARGB pixels, top
// row first, one item a line of eight.
bool writeIcon(std::FILE* out, const char* path)
{
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path) == 0) {
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) == 0) {
        return false;
    }
    std::fprintf(out, "    %u, %u,", png.width, png.height);
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
        const std::uint8_t* p = &rgba[4 * i];
        const unsigned long argb = static_cast<unsigned long>(p[3]) << 24U | static_cast<unsigned long>(p[0]) << 16U |
                                   static_cast<unsigned long>(p[1]) << 8U | p[2];
        std::fprintf(out, "%s0x%08lx,", i % 8 == 0 ? "\n    " : " ", argb);
    }
    std::fputc('\n', out);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: window-icon-header HEADER PNG...\n", stderr);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "window-icon-header: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fputs("// The window's icon as _NET_WM_ICON holds it, made by the build from the\n"
               "// desktop icons (window-icon-header).\n"
               "#pragma once\n\n"
               "// Longs, as Xlib takes the items of a format-32 property.\n"
               "const unsigned long windowIconPixels[] = {\n",
               out);
    for (int i = 2; i < argc; ++i) {
        if (!writeIcon(out, argv[i])) {
            std::fprintf(stderr, "window-icon-header: cannot read %s\n", argv[i]);
            std::fclose(out);
            std::remove(argv[1]);
            return 1;
        }
    }
    std::fputs("};\n", out);
    if (std::fclose(out) != 0) {
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
