// What the layer sent to WebGL, as recording_webgl.cpp took it down in
// place of the browser: one line a call, and the vertices of the last
// upload.
#pragma once

#include <string>
#include <vector>

struct RecordedWebGL {
    std::vector<std::string> calls;
    std::vector<float> lastUpload;  // x, y, z, w in clip coordinates, r, g, b, a, a vertex after another
};

RecordedWebGL& recordedWebGL();
