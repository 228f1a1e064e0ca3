// The picture encoded as PNG in memory, so that nothing reaches the target
// until the whole file is known to be good.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Encodes width x height RGB bytes, top row first. On failure returns false
// with failure naming what went wrong (out of memory, most likely).
bool encodePng(const std::uint8_t* rgb, int width, int height, EncodedPng& out, const char*& failure);
