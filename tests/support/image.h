// An RGB picture as the tests read it back, from OpenGL or from the X server.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
    int r;
    int g;
    int b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, top row first

    Rgb at(int x, int y) const
    {
        const std::uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        return {p[0], p[1], p[2]};
    }
};
