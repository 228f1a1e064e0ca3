// libpng's simplified interface writes the RGB rows as they are stored.
#include "png_file.h"

#include <png.h>

bool savePng(const Image& picture, const std::string& path)
{
    if (picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(picture.width);
    png.height = static_cast<png_uint_32>(picture.height);
    png.format = PNG_FORMAT_RGB;
    const int written = png_image_write_to_file(&png, path.c_str(), 0, picture.rgb.data(), 0, nullptr);
    png_image_free(&png);
    return written != 0;
}
