// Writing a PNG so that the target is either the whole new picture or left
// as it was: the bytes go to a temporary file beside it, renamed at the end.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>

struct PendingPng {
    std::FILE* file = nullptr;
    const char* target = nullptr;
    char temporaryPath[PATH_MAX] = {};
};

// Creates the temporary file in the target's directory. On failure returns
// false with errno set.
bool beginPng(const char* target, PendingPng& out);

// Writes width x height RGB bytes, top row first, and renames the file onto
// the target. On failure removes the temporary file and returns false with
// failure naming what went wrong.
bool finishPng(PendingPng& png, const std::uint8_t* rgb, int width, int height, const char*& failure);

// Removes the temporary file of a PNG that will not be written.
void abandonPng(PendingPng& png);
