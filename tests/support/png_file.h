// PNG files as the tests' RGB pictures: reading what a program wrote, and
// saving a picture that failed a test so that it can be looked at.
#pragma once

#include "image.h"

#include <string>
#include <vector>

// The picture in path as RGB; width and height 0 if it cannot be read.
Image readPng(const std::string& path);

// A picture with transparency as X's icon properties hold it: one word a
// pixel, alpha in the top byte, then red, green and blue, not premultiplied.
struct ArgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> argb;  // top row first
};

// The picture in path as ARGB; width and height 0 if it cannot be read.
ArgbImage readPngArgb(const std::string& path);

// False if the file could not be written.
bool savePng(const Image& picture, const std::string& path);
