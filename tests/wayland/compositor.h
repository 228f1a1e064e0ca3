// A private headless Wayland compositor for one test, sway or weston, in a
// runtime folder of its own inside the build folder, and the command-line
// clients the tests drive it with. Ended, and its folder removed, with it.
#pragma once

#include "child_process.h"
#include "image.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

enum class CompositorKind {
    sway,    // wlroots: swaymsg, wtype and grim drive it; vadrun floats at (0, 0)
    weston,  // desktop-shell on a 700 x 700 output: it places windows itself,
             // and offers no server-side frame, so libdecor draws one
};

struct CompositorOptions {
    CompositorKind kind = CompositorKind::sway;
    int scale = 1;
};

class Compositor {
public:
    Compositor() = default;
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    Compositor(Compositor&&) = delete;
    Compositor& operator=(Compositor&&) = delete;
    ~Compositor()
    {
        keyboard_.stop();
        process_.stop();
    }

    // Why sway cannot run here, or nothing: run as root inside a chroot, it
    // can neither have a user namespace nor, as nobody, reach a runtime
    // folder below a home that only root may enter.
    [[nodiscard]] std::string whySwayCannotRun() const;

    // Starts it and waits until it takes clients.
    testing::AssertionResult start(const CompositorOptions& options);

    // WAYLAND_DISPLAY and XDG_RUNTIME_DIR (and SWAYSOCK) for a client.
    [[nodiscard]] std::vector<std::string> clientEnvironment() const;

    // Runs a client to its end (within 10 s): its standard output, or
    // nothing if it failed; why is in lastFailure().
    std::optional<std::string> run(const std::vector<std::string>& argv);
    [[nodiscard]] const std::string& lastFailure() const { return failure_; }

    // swaymsg with one command or a -t query, its reply; sway only.
    std::optional<std::string> sway(const std::vector<std::string>& arguments);

    // The output's pixels from (0, 0), width x height logical pixels of
    // sway's (in device pixels, so scale times as many); on weston the
    // whole output. Empty if it could not be taken.
    Image screenshot(int width, int height);

    // weston's screenshot: the output's pixels as the screen shows them.
    // Its pixman renderer copies an opaque (XRGB) buffer's unused byte into
    // the output as it is, and weston-screenshooter writes that byte as
    // alpha, dividing the colour by it (cairo's PNG writer): multiplying
    // again gives the pixels back exactly.
    static Image opaquePixels(const std::string& file);

    // Kills it outright, as a crash would.
    void kill();

    [[nodiscard]] CompositorKind kind() const { return options_.kind; }

private:
    TemporaryDirectory runtime_{"wayland"};
    CompositorOptions options_;
    ChildProcess process_;
    ChildProcess keyboard_;
    std::string socket_;
    std::string swaySocket_;
    std::string failure_;
    int runs_ = 0;
};

// The window on sway as its tree shows it: an empty text when there is none.
std::string swayWindowOf(const std::string& tree, const char* appId);
