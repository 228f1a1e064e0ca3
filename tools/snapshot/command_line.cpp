// Options as standard tools take them: -h/--help and --version anywhere
// before "--", any other word starting with '-' refused, "-" a file name.
// A wrong count of operands is named, then the way to the help follows.
#include "command_line.h"

#include "report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef VADRUN_VERSION
#error "VADRUN_VERSION is the project's version"
#endif

namespace {

// Digits only: no sign, no blanks, no fraction, no exponent.
bool parseSize(const char* text, int& out)
{
    long value = 0;
    if (*text == '\0') {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        value = value * 10 + (*c - '0');
        if (value > largestSize) {
            return false;
        }
    }
    out = static_cast<int>(value);
    return value > 0;
}

// Which operand is missing, or the first one too many, then the way to the
// help; operands holds the first four.
void reportOperandCount(int count, const char* const* operands)
{
    if (count == 0) {
        report("missing FILE operand");
    } else if (count == 2) {
        report("missing HEIGHT operand after '%s'", operands[1]);
    } else {
        report("extra operand '%s'", operands[3]);
    }
    std::fputs("Try 'vadrun-snapshot --help' for more information.\n", stderr);
}

// Closes standard output so that a text that did not all arrive (a full
// disk, a closed descriptor) is an error the caller sees, not a success.
bool closeStandardOutput(const char* text)
{
    const bool failedBefore = std::ferror(stdout) != 0;
    const bool closeFailed = std::fclose(stdout) != 0;
    const int cause = errno;
    if (failedBefore || closeFailed) {
        report("cannot write the %s to standard output: %s", text, closeFailed ? std::strerror(cause) : "write error");
        return false;
    }
    return true;
}

}  // namespace

Request readCommandLine(int argc, char** argv)
{
    Request request;
    const char* operands[4] = {};
    int count = 0;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (options && std::strcmp(word, "--") == 0) {
            options = false;
        } else if (options && (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0)) {
            request.action = Request::Action::Help;
            return request;
        } else if (options && std::strcmp(word, "--version") == 0) {
            request.action = Request::Action::Version;
            return request;
        } else if (options && word[0] == '-' && word[1] != '\0') {
            report(R"(unknown option "%s"; a file name that starts with '-' goes after "--")", word);
            return request;
        } else {
            if (count < 4) {
                operands[count] = word;
            }
            ++count;
        }
    }
    if (count != 1 && count != 3) {
        reportOperandCount(count, operands);
        return request;
    }
    request.file = operands[0];
    request.width = defaultSize;
    request.height = defaultSize;
    if (count == 3) {
        if (!parseSize(operands[1], request.width)) {
            report("width \"%s\" is not a whole number from 1 to %d", operands[1], largestSize);
            return request;
        }
        if (!parseSize(operands[2], request.height)) {
            report("height \"%s\" is not a whole number from 1 to %d", operands[2], largestSize);
            return request;
        }
    }
    request.action = Request::Action::Snapshot;
    return request;
}

bool printHelp()
{
    std::printf(
        "Usage: vadrun-snapshot [--] FILE [WIDTH HEIGHT]\n"
        "       vadrun-snapshot -h | --help | --version\n"
        "\n"
        "Draws vadrun's scene offscreen through EGL on Mesa, with no X server, at\n"
        "WIDTH x HEIGHT pixels and saves it to FILE as a PNG.\n"
        "\n"
        "  FILE          the PNG to write; - writes it to standard output\n"
        "  WIDTH HEIGHT  each from 1 to %d; %d x %d if not given\n"
        "  -h, --help    show this text and exit\n"
        "  --version     show the version and exit\n"
        "  --            end of options, for a FILE that starts with -\n"
        "\n"
        "A regular FILE is replaced only once the whole picture is written; a\n"
        "symbolic link keeps pointing to the file it names, which gets the picture;\n"
        "a device or fifo is written into, never replaced.\n"
        "\n"
        "Exit status: 0 picture written, 1 rendering failed (no usable OpenGL\n"
        "context, out of memory, a GL error), 2 usage or file error.\n",
        largestSize, defaultSize, defaultSize);
    return closeStandardOutput("help");
}

bool printVersion()
{
    std::printf("vadrun-snapshot %s\n", VADRUN_VERSION);
    return closeStandardOutput("version");
}
