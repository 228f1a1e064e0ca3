// Nothing in the scene is pure black, so black can only be background.
#include "icon_image.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a rendered RGB frame into a square RGBA icon in which black becomes transparency. One pass
// finds the bounds of the non-black pixels and sets a centred square with a border around them;
// the other divides that square into one cell per icon pixel and averages the frame under each.
// Both read rows of three bytes per pixel, top row first, without padding, and share one test for
// background.
bool isBackground(const std::uint8_t* pixel)
{
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

// How much of frame pixel p lies in [from, to).
double overlap(int p, double from, double to)
{
    return std::max(0.0, std::min(to, p + 1.0) - std::max(from, static_cast<double>(p)));
}

// Where an icon pixel lies on the frame.
struct Square {
    double x;
    double y;
    double side;
};

// The frame pixels under the square, averaged into one RGBA pixel.
void averageUnder(const std::vector<std::uint8_t>& rgb, int width, int height, const Square& square,
                  std::uint8_t* out)
{
    // The crop may reach past the frame, so only pixels inside it are read; the area outside still
    // counts in the divisor below and comes out transparent.
    const int left = std::max(0, static_cast<int>(std::floor(square.x)));
    const int top = std::max(0, static_cast<int>(std::floor(square.y)));
    const int right = std::min(width, static_cast<int>(std::ceil(square.x + square.side)));
    const int bottom = std::min(height, static_cast<int>(std::ceil(square.y + square.side)));
    double covered = 0;
    double sum[3] = {};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint8_t* pixel = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
            if (isBackground(pixel)) {
                continue;
            }
            // Edge pixels count by the fraction covered: a square from 2.5 to 5 takes half of
            // pixel 2 and all of 3 and 4.
            const double weight =
                overlap(x, square.x, square.x + square.side) * overlap(y, square.y, square.y + square.side);
            covered += weight;
            for (int c = 0; c < 3; ++c) {
                sum[c] += weight * pixel[c];
            }
        }
    }
    const double alpha = covered / (square.side * square.side);
    out[3] = static_cast<std::uint8_t>(std::lround(255 * std::min(alpha, 1.0)));
    for (int c = 0; c < 3; ++c) {
        // Dividing by the covered area, not the whole square, keeps black out of edge colours. One
        // scene pixel in a 2 x 2 square keeps its full colour with alpha 64. Zero alpha skips a
        // possible division by zero.
        out[c] = out[3] == 0 ? 0 : static_cast<std::uint8_t>(std::lround(sum[c] / covered));
    }
}

}  // namespace

Crop cropToScene(const std::vector<std::uint8_t>& rgb, int width, int height, int margin)
{
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!isBackground(&rgb[3 * (static_cast<std::size_t>(y) * width + x)])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // An all-black frame leaves right at -1.
    if (right < 0) {
        return Crop{0, 0, std::max(width, height)};
    }
    const int extent = std::max(right - left, bottom - top) + 1;
    Crop crop;
    // margin is a divisor and must not be 0. Extent 100 with margin 10 gives side 120, 10 pixels
    // on each side.
    crop.side = extent + 2 * (extent / margin);
    crop.x = (left + right + 1 - crop.side) / 2;
    crop.y = (top + bottom + 1 - crop.side) / 2;
    return crop;
}

IconImage scaleToIcon(const std::vector<std::uint8_t>& rgb, int width, int height, const Crop& crop, int size)
{
    IconImage icon;
    icon.size = size;
    icon.rgba.resize(4 * static_cast<std::size_t>(size) * size);
    const double step = static_cast<double>(crop.side) / size;
    for (int iy = 0; iy < size; ++iy) {
        for (int ix = 0; ix < size; ++ix) {
            const Square square = {crop.x + ix * step, crop.y + iy * step, step};
            averageUnder(rgb, width, height, square, &icon.rgba[4 * (static_cast<std::size_t>(iy) * size + ix)]);
        }
    }
    return icon;
}
