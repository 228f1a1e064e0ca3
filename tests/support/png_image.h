// Reading a PNG file into the tests' RGB image type.
#pragma once

#include "image.h"

#include <string>

// The picture in path as RGB; width and height 0 if it cannot be read.
Image readPng(const std::string& path);
