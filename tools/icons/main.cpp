// vadrun-icons ICON_DIRECTORY: draws the program's frame offscreen, crops it
// to the scene on a transparent background, and writes the desktop icons
// (vadrun-16.png to vadrun-256.png). They are committed, so that a build
// needs no OpenGL to install them and ships the same bytes whatever Mesa it
// has (the window's copy is made from them); a test renders them again and
// compares.
#include "png_writer.h"
#include "render_icons.h"

#include <cstdio>
#include <string>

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
        if (!writePngFile(icon.rgba.data(), icon.size, icon.size, PngPixels::Rgba, path.c_str())) {
            std::fprintf(stderr, "vadrun-icons: cannot write %s\n", path.c_str());
            return 2;
        }
    }
    return 0;
}
