// The outputs (screens) the window's surface is on, and the buffer scale
// that follows from their scales.
#pragma once

#include <cstdint>

struct wl_registry;
struct wl_surface;

void addOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version);
void removeOutput(std::uint32_t name);
// Follows the surface's enter and leave events.
void followSurface(wl_surface* surface);
// The largest scale of the outputs the surface is on, so that the picture
// is sharp on the sharpest of them; the last such scale while it is on
// none; before it has been on any, the largest scale of all outputs.
int outputScale();
void releaseOutputs();
