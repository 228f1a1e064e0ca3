// libpng's simplified interface reports errors as a message instead of a
// long jump. A memory stream holds an encoded picture, which is small (under
// 1 MB at 16384 x 16384 for the scene, being mostly flat colour).
#include "png_writer.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

png_image described(int width, int height, PngPixels format)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format == PngPixels::Rgba ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    return image;
}

}  // namespace

EncodedPng::~EncodedPng()
{
    // open_memstream allocated it with malloc, so free it is.
    std::free(bytes);  // NOLINT(cppcoreguidelines-no-malloc)
}

bool encodePng(const std::uint8_t* pixels, int width, int height, PngPixels format, EncodedPng& out,
               const char*& failure)
{
    std::FILE* stream = open_memstream(&out.bytes, &out.size);
    if (stream == nullptr) {
        failure = "out of memory";
        return false;
    }
    png_image image = described(width, height, format);
    const bool written = png_image_write_to_stdio(&image, stream, 0, pixels, 0, nullptr) != 0;
    // The stream grows as it is written; a failure to grow shows on closing.
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed) {
        static char message[sizeof image.message];
        std::memcpy(message, image.message, sizeof message);
        failure = written ? "out of memory" : message;
        return false;
    }
    return true;
}

bool writePngFile(const std::uint8_t* pixels, int width, int height, PngPixels format, const char* path)
{
    png_image image = described(width, height, format);
    const int written = png_image_write_to_file(&image, path, 0, pixels, 0, nullptr);
    png_image_free(&image);
    return written != 0;
}
