// Saves a picture as a PNG file, so that a failed picture test can be looked at.
#pragma once

#include "image.h"

#include <string>

// False if the file could not be written.
bool savePng(const Image& picture, const std::string& path);
