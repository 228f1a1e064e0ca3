// The PNG goes through libpng's simplified interface, which reports errors
// as a message instead of a long jump.
#include "png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool beginPng(const char* target, PendingPng& out)
{
    out = PendingPng{};
    out.target = target;
    // Same directory, so that the rename stays on one file system; the dot
    // keeps a file left by a crash out of ordinary listings.
    const char* slash = std::strrchr(target, '/');
    const int directoryLength = slash != nullptr ? static_cast<int>(slash - target + 1) : 0;
    const int length = std::snprintf(out.temporaryPath, sizeof out.temporaryPath, "%.*s.%s.XXXXXX", directoryLength,
                                     target, target + directoryLength);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof out.temporaryPath) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int descriptor = mkstemp(out.temporaryPath);
    if (descriptor < 0) {
        return false;
    }
    // mkstemp makes the file private; a picture gets what the umask allows.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    out.file = fdopen(descriptor, "wb");
    if (out.file == nullptr) {
        const int error = errno;
        close(descriptor);
        unlink(out.temporaryPath);
        errno = error;
        return false;
    }
    return true;
}

bool finishPng(PendingPng& png, const std::uint8_t* rgb, int width, int height, const char*& failure)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_stdio(&image, png.file, 0, rgb, 0, nullptr) != 0;
    const bool flushed = std::fflush(png.file) == 0 && fsync(fileno(png.file)) == 0;
    const int error = errno;
    const bool closed = std::fclose(png.file) == 0;
    png.file = nullptr;
    if (!written || !flushed || !closed) {
        failure = !written ? image.message : std::strerror(error);
        unlink(png.temporaryPath);
        return false;
    }
    if (std::rename(png.temporaryPath, png.target) != 0) {
        failure = std::strerror(errno);
        unlink(png.temporaryPath);
        return false;
    }
    return true;
}

void abandonPng(PendingPng& png)
{
    if (png.file != nullptr) {
        std::fclose(png.file);
        png.file = nullptr;
        unlink(png.temporaryPath);
    }
}
