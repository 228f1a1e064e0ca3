// The scene's two solid models, sent in immediate mode on every call.
#pragma once

#include <cstdint>

// A cube of edge 2 centred on its origin, one colour per face; any non-zero
// shadowPass draws every face in the translucent black shadow colour.
void drawCube(std::int32_t shadowPass);

// A grey square of side 8 in the plane z = 0.
void drawFloor();
