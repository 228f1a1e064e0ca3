// The picture the scene shows in a 500 x 500 client area, as named colours
// worked out from the lighting formula and a table of probes placed well
// inside each region. The offscreen tests and the tests of the real window
// run the same probes.
#pragma once

#include "image.h"

#include <string>
#include <vector>

struct ExpectedColour {
    const char* name;
    Rgb rgb;
    int tolerance;  // largest difference allowed in any channel, in 1/255 steps
};

ExpectedColour background();
ExpectedColour floorLit();
// Three quarters of floorLit: one translucent black layer over the floor.
ExpectedColour floorInShadow();
// What two layers would give; no pixel may show it.
ExpectedColour floorDarkenedTwice();
// A face's lit colour; faces lit unevenly get the spread of their corners.
ExpectedColour faceColour(int face);

bool matches(Rgb seen, const ExpectedColour& expected);
std::string describe(Rgb colour);

struct Probe {
    const char* where;
    int x;  // pixel column from the left
    int y;  // pixel row from the top
    ExpectedColour expected;
};

// Every probe, in a 500 x 500 picture read top row first.
std::vector<Probe> sceneProbes();

// Runs every probe and returns one line per failure: where, expected, seen.
std::vector<std::string> checkScenePicture(const Image& picture);

// The same for a picture of any size, as a resized window shows it. The view
// keeps its vertical field of view, so each probe moves with the height,
// centred across; probes that then fall outside the picture are skipped.
std::vector<std::string> checkResizedScenePicture(const Image& picture);
