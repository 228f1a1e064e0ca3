// Starting sway or weston headless as the tests need them. sway refuses to
// run as root (while it could become root again), so as root it runs in a
// user namespace of its own, where it is nobody with no way back yet reaches
// the runtime folder as root does, wherever the build folder is. The kernel
// gives no user namespace inside a chroot: there it runs as nobody, in a
// runtime folder given to nobody. weston runs as whoever starts it.
#include "compositor.h"

#include "png_file.h"
#include "wait_until.h"

#include <grp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef SWAY_PATH
#error "SWAY_PATH and the other *_PATH definitions name the tools the tests run"
#endif

namespace {

using std::chrono::seconds;

constexpr uid_t nobody = 65534;

enum class SwayAs { caller, ownUserNamespace, nobody, nowhere };

// Whether work succeeds in a child process, which may change what it is
// without touching the test's own process.
template <typename Work>
bool succeedsInChild(Work work)
{
    const pid_t child = fork();
    if (child == 0) {
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

SwayAs howSwayRuns(const std::string& folder)
{
    if (geteuid() != 0) {
        return SwayAs::caller;
    }
    if (succeedsInChild([] { return unshare(CLONE_NEWUSER) == 0; })) {
        return SwayAs::ownUserNamespace;
    }
    // The folder itself is given to nobody; the ones above must let it through.
    const std::string parent = std::filesystem::path(folder).parent_path();
    if (succeedsInChild([&] {
            return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0 &&
                   access(parent.c_str(), X_OK) == 0;
        })) {
        return SwayAs::nobody;
    }
    return SwayAs::nowhere;
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The first name in the folder that starts with prefix and ends with suffix,
// lock files left out.
std::string findEntry(const std::string& folder, const std::string& prefix, const std::string& suffix)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && endsWith(name, suffix) && !endsWith(name, ".lock")) {
            return name;
        }
    }
    return {};
}

// sway's output is large enough for a 640 x 480 window at scale 2, and
// every window of vadrun floats at its top-left corner with no border.
std::string swayConfig(int scale)
{
    std::ostringstream config;
    config << "output HEADLESS-1 mode 1600x1200 position 0 0 scale " << scale << "\n"
           << "xwayland disable\n"
           << "default_border none\n"
           << "default_floating_border none\n"
           << "for_window [app_id=\"vadrun\"] floating enable, move position 0 0\n";
    return config.str();
}

}  // namespace

std::string Compositor::whySwayCannotRun() const
{
    if (howSwayRuns(runtime_.path()) != SwayAs::nowhere) {
        return "";
    }
    return "sway refuses root, this system gives no user namespace (a chroot?), and nobody cannot reach " +
           runtime_.path();
}

testing::AssertionResult Compositor::start(const CompositorOptions& options)
{
    options_ = options;
    const std::string& folder = runtime_.path();
    if (folder.empty()) {
        return testing::AssertionFailure() << "cannot make the runtime folder";
    }
    Spawn spawn;
    spawn.errorFile = folder + "/compositor.log";
    spawn.environment = environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK"});
    spawn.environment.push_back("XDG_RUNTIME_DIR=" + folder);
    if (options.kind == CompositorKind::sway) {
        const std::string config = folder + "/sway.config";
        std::ofstream(config) << swayConfig(options.scale);
        spawn.argv = {SWAY_PATH, "-c", config};
        switch (howSwayRuns(folder)) {
        case SwayAs::caller:
            break;
        case SwayAs::ownUserNamespace:
            spawn.argv.insert(spawn.argv.begin(), {UNSHARE_PATH, "--user"});
            break;
        case SwayAs::nobody:
            if (chown(folder.c_str(), nobody, nobody) != 0) {
                return testing::AssertionFailure() << "cannot give " << folder << " to nobody";
            }
            spawn.argv.insert(spawn.argv.begin(), {SETPRIV_PATH, "--reuid=65534", "--regid=65534", "--clear-groups"});
            break;
        case SwayAs::nowhere:
            return testing::AssertionFailure() << whySwayCannotRun();
        }
        spawn.environment.insert(spawn.environment.end(),
                                 {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"});
    } else {
        // No panel: the shell's client may draw it after the window is
        // placed, over the window's top. No idle time: no screen lock.
        const std::string config = folder + "/weston.ini";
        std::ofstream(config) << "[core]\nidle-time=0\n[shell]\npanel-position=none\n";
        // --debug lets weston-screenshooter take the output; the size is in
        // logical pixels.
        spawn.argv = {WESTON_PATH, "--backend=headless-backend.so", "--use-pixman", "--config=" + config, "--debug",
                      "--socket=wayland-0", "--shell=desktop-shell.so", "--width=700", "--height=700",
                      "--scale=" + std::to_string(options.scale)};
    }
    if (!process_.start(spawn)) {
        return testing::AssertionFailure() << "cannot start " << spawn.argv[0];
    }
    const bool listening = waitUntil(
        [&] {
            socket_ = findEntry(folder, "wayland-", "");
            if (options.kind == CompositorKind::sway) {
                const std::string ipc = findEntry(folder, "sway-ipc.", ".sock");
                swaySocket_ = ipc.empty() ? "" : folder + "/" + ipc;
                return !socket_.empty() && !swaySocket_.empty() && sway({"-t", "get_outputs"});
            }
            return !socket_.empty() && std::filesystem::exists(folder + "/" + socket_ + ".lock");
        },
        seconds(20));
    if (!listening) {
        return testing::AssertionFailure() << spawn.argv[0] << " did not start within 20 s; its log:\n"
                                           << readFile(spawn.errorFile);
    }
    if (options.kind == CompositorKind::sway) {
        // A headless seat has no keyboard until wtype makes one, and a key
        // sent as it appears reaches no client yet: one wtype that only
        // sleeps holds a keyboard for the whole test, so that the program
        // binds it as it starts and the keys the tests send arrive.
        Spawn holder;
        holder.argv = {WTYPE_PATH, "-s", "3600000"};
        holder.environment = environmentOnDisplay("", clientEnvironment());
        const bool held = keyboard_.start(holder) && waitUntil(
            [&] {
                const std::optional<std::string> inputs = sway({"-t", "get_inputs"});
                return inputs && inputs->find(R"("type": "keyboard")") != std::string::npos;
            },
            seconds(20));
        if (!held) {
            return testing::AssertionFailure() << "sway got no keyboard from wtype within 20 s";
        }
    }
    return testing::AssertionSuccess();
}

std::vector<std::string> Compositor::clientEnvironment() const
{
    std::vector<std::string> environment = {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtime_.path()};
    if (!swaySocket_.empty()) {
        environment.push_back("SWAYSOCK=" + swaySocket_);
    }
    return environment;
}

std::optional<std::string> Compositor::run(const std::vector<std::string>& argv)
{
    ChildProcess client;
    Spawn spawn;
    spawn.argv = argv;
    spawn.environment = environmentOnDisplay("", clientEnvironment());
    const std::string stem = runtime_.path() + "/client-" + std::to_string(++runs_);
    spawn.outputFile = stem + ".out";
    spawn.errorFile = stem + ".err";
    spawn.workingDirectory = runtime_.path();
    if (!client.start(spawn)) {
        failure_ = "cannot start " + argv[0];
        return std::nullopt;
    }
    const std::optional<int> status = client.waitForExit(seconds(10));
    const std::string output = readFile(spawn.outputFile);
    const std::string errors = readFile(spawn.errorFile);
    std::filesystem::remove(spawn.outputFile);
    std::filesystem::remove(spawn.errorFile);
    if (!status || describeWaitStatus(*status) != "exited with status 0") {
        const std::string how = status ? describeWaitStatus(*status) : "hung; killed";
        failure_ = argv[0] + " " + how + ": " + errors;
        return std::nullopt;
    }
    return output;
}

std::optional<std::string> Compositor::sway(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {SWAYMSG_PATH, "-s", swaySocket_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv);
}

Image Compositor::screenshot(int width, int height)
{
    const std::string file = runtime_.path() + "/screenshot.png";
    std::filesystem::remove(file);
    if (options_.kind == CompositorKind::sway) {
        const std::string region = "0,0 " + std::to_string(width) + "x" + std::to_string(height);
        if (!run({GRIM_PATH, "-g", region, file})) {
            return {};
        }
    } else {
        // It names its file after the time, in the folder it runs in.
        if (!run({WESTON_SCREENSHOOTER_PATH})) {
            return {};
        }
        const std::string taken = findEntry(runtime_.path(), "wayland-screenshot-", ".png");
        std::filesystem::rename(runtime_.path() + "/" + taken, file);
    }
    Image picture = options_.kind == CompositorKind::weston ? opaquePixels(file) : readPng(file);
    std::filesystem::remove(file);
    return picture;
}

Image Compositor::opaquePixels(const std::string& file)
{
    const ArgbImage argb = readPngArgb(file);
    Image picture;
    picture.width = argb.width;
    picture.height = argb.height;
    picture.rgb.reserve(argb.argb.size() * 3);
    for (const unsigned long pixel : argb.argb) {
        const unsigned long alpha = pixel >> 24U;
        for (const unsigned shift : {16U, 8U, 0U}) {
            const unsigned long channel = (pixel >> shift) & 0xffU;
            picture.rgb.push_back(static_cast<std::uint8_t>((channel * alpha + 127) / 255));
        }
    }
    return picture;
}

void Compositor::kill()
{
    if (process_.pid() > 0) {
        ::kill(process_.pid(), SIGKILL);
        process_.waitForExit(seconds(10));
    }
}

std::string swayWindowOf(const std::string& tree, const char* appId)
{
    const std::size_t at = tree.find(R"("app_id": ")" + std::string(appId) + '"');
    if (at == std::string::npos) {
        return {};
    }
    // The node's braces around it; names and titles here hold none.
    std::size_t begin = at;
    for (int depth = 0; begin > 0; --begin) {
        depth += tree[begin] == '}' ? 1 : tree[begin] == '{' ? -1 : 0;
        if (depth < 0) {
            break;
        }
    }
    std::size_t end = at;
    for (int depth = 0; end < tree.size(); ++end) {
        depth += tree[end] == '{' ? 1 : tree[end] == '}' ? -1 : 0;
        if (depth < 0) {
            break;
        }
    }
    return tree.substr(begin, end - begin + 1);
}
