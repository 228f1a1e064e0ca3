// libpng's simplified interface reports errors as a message instead of a
// long jump; a memory stream holds the result, which is small (under 1 MB at
// 16384 x 16384, the scene being mostly flat colour).
#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

EncodedPng::~EncodedPng()
{
    // open_memstream allocated it with malloc, so free it is.
    std::free(bytes);  // NOLINT(cppcoreguidelines-no-malloc)
}

bool encodePng(const std::uint8_t* rgb, int width, int height, EncodedPng& out, const char*& failure)
{
    std::FILE* stream = open_memstream(&out.bytes, &out.size);
    if (stream == nullptr) {
        failure = "out of memory";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_stdio(&image, stream, 0, rgb, 0, nullptr) != 0;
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
