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

    [[nodiscard]] Rgb at(int x, int y) const
    {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};
