// libpng's simplified interface converts any PNG to 8-bit RGB on reading;
// saving is the project's one PNG writer.
#include "png_file.h"

#include "png_writer.h"

#include <png.h>

// Reads PNG files through libpng in two steps, a header read that gives the size and a finishing
// read into a buffer sized for the chosen format, and saves pictures through writePngFile. Either
// step failing yields an empty image, never a partly filled one.
Image readPng(const std::string& path)
{
    Image image;
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return image;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
        return Image{};
    }
    return image;
}

ArgbImage readPngArgb(const std::string& path)
{
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return ArgbImage{};
    }
    png.format = PNG_FORMAT_ARGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0) {
        return ArgbImage{};
    }
    ArgbImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        // Each byte is widened before its shift, since 255 shifted by 24 overflows an int. The
        // bytes FF 10 20 30 become 0xFF102030.
        image.argb.push_back(static_cast<unsigned long>(bytes[i]) << 24U | static_cast<unsigned long>(bytes[i + 1]) << 16U |
                             static_cast<unsigned long>(bytes[i + 2]) << 8U | bytes[i + 3]);
    }
    return image;
}

bool savePng(const Image& picture, const std::string& path)
{
    // An empty image, as a failed readPng returns, counts as not saved and never reaches the
    // writer.
    return picture.width > 0 && picture.height > 0 &&
           writePngFile(picture.rgb.data(), picture.width, picture.height, PngPixels::Rgb, path.c_str());
}
