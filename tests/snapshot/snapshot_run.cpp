// The fifo is opened without blocking before the tool starts and drained
// while it runs, so the tool can write a picture larger than the pipe holds.
#include "snapshot_run.h"

#include "child_process.h"
#include "temporary_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#ifndef VADRUN_SNAPSHOT
#error "VADRUN_SNAPSHOT names the built vadrun-snapshot"
#endif

namespace {

// Starts the tool as a child process and gathers what it leaves behind: wait status, both standard
// streams and any bytes from a fifo. The streams go to files in a temporary directory and are read
// back after the exit, while the fifo is drained by readAvailable between status checks.
// runSnapshot returns all this as a SnapshotRun, which describe turns into words for a failure
// message.
void readAvailable(int fd, std::string& into)
{
    char buffer[65536];
    ssize_t count = 0;
    // On a non-blocking descriptor an empty pipe gives -1 and one without a writer gives 0; both
    // end the loop, so this never waits.
    while ((count = read(fd, buffer, sizeof buffer)) > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace

SnapshotRun runSnapshot(const SnapshotStart& start)
{
    SnapshotRun run;
    const TemporaryDirectory streams("snapshot-streams");
    Spawn spawn;
    spawn.argv = {VADRUN_SNAPSHOT};
    spawn.argv.insert(spawn.argv.end(), start.arguments.begin(), start.arguments.end());
    spawn.environment = environmentOnDisplay("", start.environment);
    spawn.outputFile = start.outputTo.empty() ? streams.path() + "/stdout" : start.outputTo;
    spawn.errorFile = streams.path() + "/stderr";
    spawn.addressSpace = start.addressSpace;
    spawn.workingDirectory = start.workingDirectory;
    // O_NONBLOCK lets this open succeed before there is a writer, and the tool then finds a reader
    // when it opens its end.
    const int fifo = start.fifo.empty() ? -1 : open(start.fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    ChildProcess tool;
    if (streams.path().empty() || !tool.start(spawn)) {
        return run;
    }
    std::optional<int> status;
    const auto deadline = std::chrono::steady_clock::now() + start.longest;
    for (;;) {
        // Without a fifo this one wait spans the whole limit; with one it only looks at the status
        // between reads.
        status = tool.waitForExit(fifo < 0 ? std::chrono::milliseconds(start.longest) : std::chrono::milliseconds(0));
        if (status || fifo < 0 || std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        // Until the tool opens the fifo there is no writer, and poll may
        // return at once; the pause keeps that from spinning.
        pollfd ready = {fifo, POLLIN, 0};
        if (poll(&ready, 1, 20) > 0 && (ready.revents & POLLIN) != 0) {
            readAvailable(fifo, run.fromFifo);
        } else {
            usleep(2000);
        }
    }
    if (fifo >= 0) {
        // Bytes written between the last read and the exit are still in the pipe, and closing it
        // would lose them.
        readAvailable(fifo, run.fromFifo);
        close(fifo);
    }
    // waitStatus stays -1 here, so hung is what tells this run from one that never started.
    if (!status) {
        tool.stop();
        run.hung = true;
        return run;
    }
    run.waitStatus = *status;
    run.output = start.outputTo.empty() ? contentsOf(spawn.outputFile) : "";
    run.errors = contentsOf(spawn.errorFile);
    return run;
}

std::string describe(const SnapshotRun& run)
{
    if (run.hung) {
        return "hung, and was killed";
    }
    return run.waitStatus < 0 ? "did not start" : describeWaitStatus(run.waitStatus);
}

std::vector<std::string> filesIn(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    // A directory that cannot be opened gives an empty list, just as an empty one does.
    while (const dirent* entry = listing != nullptr ? readdir(listing) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    if (listing != nullptr) {
        closedir(listing);
    }
    // readdir promises no order, and callers compare the result with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentsOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
