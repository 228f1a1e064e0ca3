// PNG files as the tests' RGB pictures: reading what a program wrote, and
// saving a picture that failed a test so that it can be looked at.
#pragma once

#include "image.h"

#include <string>

// The picture in path as RGB; width and height 0 if it cannot be read.
Image readPng(const std::string& path);

// False if the file could not be written.
bool savePng(const Image& picture, const std::string& path);
