// The scene's frame turned into an icon: cropped to the scene, its black
// background made transparent, and scaled down by averaging.
#pragma once

#include <cstdint>
#include <vector>

struct IconImage {
    int size = 0;                    // width and height
    std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, not premultiplied, top row first
};

struct Crop {
    int x = 0;  // may lie outside the frame, which counts as background
    int y = 0;
    int side = 0;
};

// The smallest square around every pixel that is not pure black, centred on
// them, with a margin of one pixel in margin of the side.
Crop cropToScene(const std::vector<std::uint8_t>& rgb, int width, int height, int margin);

// The crop of the RGB frame scaled to size x size. Each icon pixel is the
// area-weighted average of the frame pixels under it; black ones are
// transparent and weigh in only through the alpha.
IconImage scaleToIcon(const std::vector<std::uint8_t>& rgb, int width, int height, const Crop& crop, int size);
