// libpng's simplified interface converts any PNG to 8-bit RGB on reading.
#include "png_image.h"

#include <png.h>

#include <cstring>

// Decodes a PNG file in two steps, header then pixels, and returns an empty image if either fails.
Image readPng(const std::string& path)
{
    Image image;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return image;
    }
    // Set before the buffer is sized, because PNG_IMAGE_SIZE depends on the format: three bytes a
    // pixel here.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
        return Image{};
    }
    return image;
}
