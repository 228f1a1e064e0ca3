// The icons drawn from the program's frame, as vadrun-icons writes them and
// the tests compare them with the committed ones.
#pragma once

#include "icon_image.h"

#include <vector>

// The sizes of the desktop icons.
inline constexpr int desktopIconSizes[] = {16, 32, 48, 64, 128, 256};

// One icon a desktop size, in that order. On failure returns false and sets
// failure to the step that failed.
bool renderIcons(std::vector<IconImage>& icons, const char*& failure);
