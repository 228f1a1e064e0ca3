// Where the PNG goes and how it gets there, so that nothing but the target
// changes: a regular file (or none yet) is replaced whole, a symbolic link
// is followed and kept, a device or fifo is written into and never replaced,
// "-" is standard output.
#pragma once

#include <climits>
#include <cstddef>

struct Target {
    enum class Kind { File, StandardOutput, Stream };
    Kind kind = Kind::File;
    const char* name = nullptr;         // as given, for messages
    char path[PATH_MAX] = {};           // where the links end
    bool exists = false;                // a regular file is there to replace
    int fd = -1;                        // the temporary file being written
    char temporaryPath[PATH_MAX] = {};  // its name, once it has one
};

// Finds what name refers to and, for a file, opens the temporary file in its
// directory, so that a place the picture cannot go is reported before
// drawing. Reports the cause and returns false if the target is unusable.
bool openTarget(const char* name, Target& target);

// Writes the PNG and puts it in place. Reports the cause and returns false on
// failure; a file is then as it was, and no temporary file is left.
bool writeTarget(Target& target, const char* bytes, std::size_t size);

// Closes and removes the temporary file of a picture that will not come.
void abandonTarget(Target& target);
