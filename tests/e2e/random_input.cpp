// XTest events drawn from a Mersenne Twister; the distributions are those of
// the C++ library the tests are built with.
#include "random_input.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstddef>

namespace {

// Both ends are included. T is deduced from both bounds, so they need the same type or an explicit
// one. The distribution is made anew for each draw, which leaves the generator as the only state
// that a seed has to reproduce.
template <typename T>
T pick(std::mt19937& random, T low, T high)
{
    return std::uniform_int_distribution<T>(low, high)(random);
}

}  // namespace

// The client area is read once, here; move() keeps using it even if the window is moved or resized
// later.
RandomInput::RandomInput(Display* display, Window window, unsigned seed)
    : display_(display), random_(seed), client_(clientArea(display, window))
{
    int lowest = 0;
    int highest = 0;
    XDisplayKeycodes(display, &lowest, &highest);
    int perKeycode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(lowest), highest - lowest + 1, &perKeycode);
    for (int code = lowest; code <= highest; ++code) {
        bool escape = false;
        bool modifier = false;
        for (int level = 0; level < perKeycode; ++level) {
            // The map is one flat array with perKeycode entries for each keycode. With lowest 8
            // and 7 entries each, level 1 of keycode 10 is at (10 - 8) * 7 + 1 = 15.
            const KeySym key = map[(code - lowest) * perKeycode + level];
            escape = escape || key == XK_Escape;
            modifier = modifier || IsModifierKey(key);
        }
        // A keycode with Escape on any level enters neither list, so toggleKey() cannot press it.
        if (!escape) {
            (modifier ? modifiers_ : keys_).push_back(static_cast<unsigned>(code));
        }
    }
    XFree(map);
    // XTest keys go to whichever window has the focus. The window must be viewable by now, or the
    // server answers with an error.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
}

void RandomInput::send(int count)
{
    for (int i = 0; i < count; ++i) {
        const int kind = pick(random_, 0, 99);
        // Of the values 0 to 99, 45 toggle a key, 35 move the pointer and 20 toggle a button.
        if (kind < 45) {
            toggleKey();
        } else if (kind < 80) {
            move();
        } else {
            toggleButton();
        }
    }
    XSync(display_, False);
}

void RandomInput::releaseAll()
{
    for (unsigned key : heldKeys_) {
        XTestFakeKeyEvent(display_, key, False, CurrentTime);
    }
    heldKeys_.clear();
    for (unsigned button = 1; button <= buttonCount; ++button) {
        if (heldButtons_[button]) {
            XTestFakeButtonEvent(display_, button, False, CurrentTime);
            heldButtons_[button] = false;
        }
    }
    XSync(display_, False);
}

// Half the time a key that is down comes up, so that only a few are down
// together. Modifiers are few among the keycodes, so they are picked more
// often than their share, to make chords.
void RandomInput::toggleKey()
{
    // With no key down the coin is not drawn at all, so the draws depend on the held keys as well
    // as on the seed.
    if (!heldKeys_.empty() && pick(random_, 0, 1) == 0) {
        const std::size_t which = pick<std::size_t>(random_, 0, heldKeys_.size() - 1);
        XTestFakeKeyEvent(display_, heldKeys_[which], False, CurrentTime);
        heldKeys_.erase(heldKeys_.begin() + static_cast<std::ptrdiff_t>(which));
        return;
    }
    // One press in four takes a modifier.
    const std::vector<unsigned>& from = pick(random_, 0, 3) == 0 ? modifiers_ : keys_;
    const unsigned key = from[pick<std::size_t>(random_, 0, from.size() - 1)];
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    heldKeys_.push_back(key);
}

void RandomInput::move()
{
    const int x = pick(random_, 0, client_.width - 1);
    const int y = pick(random_, 0, client_.height - 1);
    // XTest wants root coordinates: a client 500 wide at x 100 gets 100 to 599.
    XTestFakeMotionEvent(display_, DefaultScreen(display_), client_.x + x, client_.y + y, CurrentTime);
}

void RandomInput::toggleButton()
{
    const unsigned button = pick(random_, 1U, buttonCount);
    // The state is flipped first and then sent, so presses and releases of each button alternate
    // and releaseAll() knows what is down.
    heldButtons_[button] = !heldButtons_[button];
    XTestFakeButtonEvent(display_, button, heldButtons_[button] ? True : False, CurrentTime);
}
