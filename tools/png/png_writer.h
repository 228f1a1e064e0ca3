// PNG files made from 8-bit pixels in memory, top row first: the snapshot's
// picture, the desktop icons and the pictures the tests save all go through
// here, so that one set of libpng settings makes every PNG the project writes.
#pragma once

#include <cstddef>
#include <cstdint>

// What each pixel holds: red, green and blue, or those and a straight
// (not premultiplied) alpha.
enum class PngPixels { Rgb, Rgba };

// A PNG in memory, so that nothing reaches a target until the whole file is
// known to be good.
struct EncodedPng {
    EncodedPng() = default;
    EncodedPng(const EncodedPng&) = delete;
    EncodedPng& operator=(const EncodedPng&) = delete;
    EncodedPng(EncodedPng&&) = delete;
    EncodedPng& operator=(EncodedPng&&) = delete;
    ~EncodedPng();

    char* bytes = nullptr;
    std::size_t size = 0;
};

// Encodes width x height pixels into out. On failure returns false with
// failure naming what went wrong (out of memory, most likely).
bool encodePng(const std::uint8_t* pixels, int width, int height, PngPixels format, EncodedPng& out,
               const char*& failure);

// Writes width x height pixels to the file at path; false if it could not.
bool writePngFile(const std::uint8_t* pixels, int width, int height, PngPixels format, const char* path);
