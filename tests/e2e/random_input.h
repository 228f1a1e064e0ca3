// Random keys, clicks and pointer motions for the program's window, from a
// seed, so that a run that fails can be played again.
#pragma once

#include "x_probes.h"

#include <X11/Xlib.h>

#include <random>
#include <vector>

// Key presses and releases of every key but Escape, pointer motions inside
// the window and presses and releases of buttons 1 to 5, sent through XTest
// to the window, which gets the input focus.
class RandomInput {
public:
    RandomInput(Display* display, Window window, unsigned seed);

    // Sends this many events and waits until the server has handled them.
    void send(int count);

    // Releases every key and button still down.
    void releaseAll();

private:
    void toggleKey();
    void move();
    void toggleButton();

    static constexpr unsigned buttonCount = 5;

    Display* display_;
    std::mt19937 random_;
    Area client_ = {};
    std::vector<unsigned> keys_;  // every keycode but Escape's and the modifiers'
    std::vector<unsigned> modifiers_;
    std::vector<unsigned> heldKeys_;
    bool heldButtons_[buttonCount + 1] = {};
};
