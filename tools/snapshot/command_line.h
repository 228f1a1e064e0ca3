// What the command line asks for: a picture of a size in a file, the help
// or version text, or nothing because it is wrong.
#pragma once

struct Request {
    enum class Action { Snapshot, Help, Version, UsageError };
    Action action = Action::UsageError;
    const char* file = nullptr;  // "-" for standard output
    int width = 0;
    int height = 0;
};

const int defaultSize = 500;
// Well past any screen; larger sizes are refused before EGL is asked.
const int largestSize = 16384;

// Reads argv; a usage error has already been reported when this returns.
Request readCommandLine(int argc, char** argv);

// The texts of --help and --version, on standard output, which they close;
// false, with the reason reported, if the text could not all be written.
bool printHelp();
bool printVersion();
