// vadrun-snapshot as a user runs it: what it writes for good arguments, and
// for bad ones its one line on standard error, status 2 and no file at all;
// the options standard tools take, and each kind of target treated as cp
// treats it.
#include "kernel_ways.h"
#include "png_file.h"
#include "snapshot_run.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef VADRUN_VERSION
#error "VADRUN_VERSION is the project's version"
#endif
#ifndef MANUAL_PAGE
#error "MANUAL_PAGE names vadrun-snapshot's manual page in the tree"
#endif

namespace {

// Runs the tool on tables of cases and checks its exit status, its streams, the files left in the
// folder and the size of the picture read back. Tests on the Snapshot fixture use the short
// runSnapshot overload, which reduces a run to an Outcome; the others fill a SnapshotStart to
// choose a working directory, environment, fifo or output device. Pictures that arrive through a
// stream pass through pngFromBytes, so one reader serves them all. The manual test turns the help
// and the manual page into lists of options and compares them in both directions.
struct Outcome {
    // Stands for every end that is not a normal exit, so it can never equal an expected status.
    int status = -1;
    std::string errors;
};

Outcome runSnapshot(const std::vector<std::string>& arguments)
{
    const SnapshotRun run = runSnapshot(SnapshotStart{arguments});
    // The wait macros mean something only for a real wait status, so the -1 of a run that did not
    // start or hung is ruled out first. A tool killed by a signal also comes out as -1.
    return {run.waitStatus >= 0 && WIFEXITED(run.waitStatus) ? WEXITSTATUS(run.waitStatus) : -1, run.errors};
}

Image pngFromBytes(const std::string& bytes)
{
    const TemporaryDirectory directory("snapshot-bytes");
    const std::string path = directory.path() + "/read.png";
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before readPng opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return readPng(path);
}

// "[a] [b] ", so that an empty argument shows.
std::string bracketed(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        text += '[' + argument + "] ";
    }
    return text;
}

std::string linkTarget(const std::string& path)
{
    char target[4096] = {};
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    return length < 0 ? std::string("(not a link)") : std::string(target, static_cast<std::size_t>(length));
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own folder;
// the cases looped over inside one test share it.
class Snapshot : public testing::Test {
protected:
    // A fatal failure in SetUp skips the test body. With an empty path the targets would otherwise
    // become names such as "/picture.png" in the root directory.
    void SetUp() override { ASSERT_NE(directory(), ""); }

    [[nodiscard]] const std::string& directory() const { return directory_.path(); }

private:
    TemporaryDirectory directory_{"snapshot-test"};
};

TEST_F(Snapshot, WritesAPngOfTheGivenOrDefaultSize)
{
    struct Case {
        std::vector<std::string> size;
        int width;
        int height;
    };
    // Leading zeros are accepted: "007" must give a picture 7 pixels wide.
    const Case cases[] = {{{}, 500, 500}, {{"640", "480"}, 640, 480}, {{"1", "1"}, 1, 1}, {{"007", "9"}, 7, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.empty() ? "default size" : c.size[0] + " x " + c.size[1]);
        std::vector<std::string> arguments = {directory() + "/picture.png"};
        arguments.insert(arguments.end(), c.size.begin(), c.size.end());
        const Outcome run = runSnapshot(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "");
        // Every case writes to the same path, so from the second on the tool replaces an earlier
        // picture. Neighbouring cases differ in size, so a picture left over from the case before
        // would fail here.
        const Image picture = readPng(directory() + "/picture.png");
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(filesIn(directory()), std::vector<std::string>{"picture.png"}) << "a temporary file was left";
    }
}

TEST_F(Snapshot, ReportsBadArgumentsOnOneLineWithStatus2AndWritesNothing)
{
    const std::string target = directory() + "/picture.png";
    struct Case {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    // For a bad size the message must quote the offending argument, even an empty one or one with
    // a leading space. 16385 is one above the 16384 the help mentions, and the number of twenty
    // nines does not fit in 64 bits, so a reader that wrapped around would be caught. The last
    // three cases have no size at all and fail because of the target.
    const Case cases[] = {
        {{target, "0", "500"}, "\"0\""},
        {{target, "500", "0"}, "\"0\""},
        {{target, "-5", "500"}, "\"-5\""},
        {{target, "+5", "500"}, "\"+5\""},
        {{target, "5.5", "500"}, "\"5.5\""},
        {{target, "1e3", "500"}, "\"1e3\""},
        {{target, "500", "abc"}, "\"abc\""},
        {{target, "500", ""}, "\"\""},
        {{target, " 500", "500"}, "\" 500\""},
        {{target, "99999999999999999999", "500"}, "\"99999999999999999999\""},
        {{target, "16385", "500"}, "\"16385\""},
        {{directory() + "/missing/picture.png"}, "cannot write"},
        {{directory()}, "cannot write"},
        {{""}, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bracketed(c.arguments));
        const Outcome run = runSnapshot(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(isOneMessage(run.errors, c.mentions));
        // The folder is shared by the cases, so a file left by one of them fails the later ones
        // too.
        EXPECT_EQ(filesIn(directory()), std::vector<std::string>{});
    }
}

// As standard tools say it: which operand is missing or the first one too
// many, then a second line that points to the help.
TEST_F(Snapshot, NamesAWrongCountOfOperandsThenPointsToTheHelp)
{
    const std::string target = directory() + "/picture.png";
    struct Case {
        std::vector<std::string> arguments;
        const char* problem;
    };
    // The first operand too many is the one after FILE, WIDTH and HEIGHT: in target 1 2 3 4 that
    // is '3'. A "--" is not counted as an operand, and after it "--help" is an ordinary one, so it
    // is reported as extra and shows no help.
    const Case cases[] = {
        {{}, "missing FILE operand"},
        {{"--"}, "missing FILE operand"},
        {{target, "500"}, "missing HEIGHT operand after '500'"},
        {{target, "500", "500", "1"}, "extra operand '1'"},
        {{target, "1", "2", "3", "4"}, "extra operand '3'"},
        {{"--", target, "500", "500", "--help"}, "extra operand '--help'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bracketed(c.arguments));
        const Outcome run = runSnapshot(c.arguments);
        EXPECT_EQ(run.status, 2);
        // The whole text is compared, so a further line or a missing newline fails as well.
        EXPECT_EQ(run.errors, std::string("vadrun-snapshot: ") + c.problem +
                                  "\nTry 'vadrun-snapshot --help' for more information.\n");
        EXPECT_EQ(filesIn(directory()), std::vector<std::string>{});
    }
}

TEST_F(Snapshot, LeavesAnExistingFileAloneWhenTheArgumentsAreBad)
{
    const std::string target = directory() + "/picture.png";
    std::ofstream(target) << "kept";
    // Both sizes are bad, so the tool must refuse before it opens, truncates or replaces the
    // target.
    EXPECT_EQ(runSnapshot({target, "0", "0"}).status, 2);
    EXPECT_EQ(contentsOf(target), "kept");
    EXPECT_EQ(filesIn(directory()), std::vector<std::string>{"picture.png"});
}

TEST_F(Snapshot, ReplacesAnExistingFileKeepingItsPermissions)
{
    const std::string target = directory() + "/picture.png";
    std::ofstream(target) << "old";
    // The mode is set explicitly because the one the stream creates the file with depends on the
    // umask.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    EXPECT_EQ(runSnapshot({target, "8", "8"}).status, 0);
    EXPECT_EQ(readPng(target).width, 8);
    struct stat status = {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    // The mask keeps the permission, set-id and sticky bits and drops the file type that st_mode
    // also holds.
    EXPECT_EQ(status.st_mode & 07777, 0640U);
    EXPECT_EQ(filesIn(directory()), std::vector<std::string>{"picture.png"});
}

// Each case runs in a fresh folder of its own, which is also the tool's
// working directory, so that names starting with '-' stay in it. Every
// kernel's way to a file ends with the same files.
class SnapshotTargets : public testing::TestWithParam<KernelWay> {};

// Each case goes through the same steps: set up the folder as before says, run the tool in it,
// then check the status, both streams, the folder's listing and the picture, and last that a link,
// fifo or directory is still what it was. A new case therefore needs only a row in the table,
// unless it needs a new starting state.
TEST_P(SnapshotTargets, TakesOptionsAndTargetsAsStandardToolsDo)
{
    enum class Before { Nothing, FileAndLink, DanglingLink, Fifo, Directory };
    enum class Output { Nothing, Help, Version, Png };
    struct Case {
        const char* name;
        Before before;
        std::vector<std::string> arguments;
        int status;
        Output output;             // on standard output
        const char* error;         // what the one line on standard error mentions; nullptr: silent
        // Must be in sorted order, since it is compared directly with what filesIn returns.
        std::vector<std::string> files;  // in the folder afterwards
        // For a link this names the file behind it, which proves that the tool wrote through the
        // link; nullptr means that no picture is expected.
        const char* picture;       // which of them holds the picture; "-": standard output
        int width;
        int height;
    };
    const std::vector<std::string> nothing;
    // The fifo's picture is larger than a pipe holds, so that the tool
    // blocks unless the test reads while it writes.
    const Case cases[] = {
        {"--help", Before::Nothing, {"--help"}, 0, Output::Help, nullptr, nothing, nullptr, 0, 0},
        {"-h", Before::Nothing, {"-h"}, 0, Output::Help, nullptr, nothing, nullptr, 0, 0},
        {"--help after a file", Before::Nothing, {"p.png", "--help"}, 0, Output::Help, nullptr, nothing, nullptr, 0, 0},
        {"--version", Before::Nothing, {"--version"}, 0, Output::Version, nullptr, nothing, nullptr, 0, 0},
        {"unknown long option", Before::Nothing, {"--size", "p.png"}, 2, Output::Nothing, "\"--size\"", nothing,
         nullptr, 0, 0},
        {"unknown short option", Before::Nothing, {"p.png", "-v"}, 2, Output::Nothing, "\"-v\"", nothing, nullptr, 0,
         0},
        {"name starting with - without --", Before::Nothing, {"-x.png"}, 2, Output::Nothing, "\"-x.png\"", nothing,
         nullptr, 0, 0},
        {"name starting with - after --", Before::Nothing, {"--", "-x.png", "20", "10"}, 0, Output::Nothing, nullptr,
         {"-x.png"}, "-x.png", 20, 10},
        {"--help after --", Before::Nothing, {"--", "--help", "20", "10"}, 0, Output::Nothing, nullptr, {"--help"},
         "--help", 20, 10},
        {"- is standard output", Before::Nothing, {"-", "20", "10"}, 0, Output::Png, nullptr, nothing, "-", 20, 10},
        {"link to a file", Before::FileAndLink, {"link.png", "20", "10"}, 0, Output::Nothing, nullptr,
         {"link.png", "real.png"}, "real.png", 20, 10},
        {"link to no file yet", Before::DanglingLink, {"link.png", "20", "10"}, 0, Output::Nothing, nullptr,
         {"link.png", "real.png"}, "real.png", 20, 10},
        {"fifo", Before::Fifo, {"fifo", "4096", "4096"}, 0, Output::Nothing, nullptr, {"fifo"}, "fifo", 4096, 4096},
        {"directory", Before::Directory, {"folder"}, 2, Output::Nothing, "cannot write folder: is a directory",
         {"folder"}, nullptr, 0, 0},
        {"directory/", Before::Directory, {"folder/"}, 2, Output::Nothing, "cannot write folder/: is a directory",
         {"folder"}, nullptr, 0, 0},
        {"file/", Before::FileAndLink, {"real.png/"}, 2, Output::Nothing, "cannot write real.png/: Not a directory",
         {"link.png", "real.png"}, nullptr, 0, 0},
        {"no such folder", Before::Nothing, {"nowhere/p.png"}, 2, Output::Nothing,
         "cannot make a temporary file in nowhere", nothing, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryDirectory folder("snapshot-case");
        ASSERT_NE(folder.path(), "");
        const std::string in = folder.path() + "/";
        SnapshotStart start{c.arguments};
        start.workingDirectory = folder.path();
        // The parameter changes only the tool's environment, so one table holds for each kernel
        // way.
        start.environment = environmentOn(GetParam());
        switch (c.before) {
        case Before::Nothing: break;
        case Before::FileAndLink:
            std::ofstream(in + "real.png") << "old";
            // The link's text is relative, so it leads to real.png in the same folder wherever
            // that folder lies.
            ASSERT_EQ(symlink("real.png", (in + "link.png").c_str()), 0);
            break;
        case Before::DanglingLink: ASSERT_EQ(symlink("real.png", (in + "link.png").c_str()), 0); break;
        case Before::Fifo:
            // The fifo has to exist before runSnapshot is called, because its reading end is
            // opened before the tool starts.
            ASSERT_EQ(mkfifo((in + "fifo").c_str(), 0600), 0);
            start.fifo = in + "fifo";
            break;
        case Before::Directory: ASSERT_EQ(mkdir((in + "folder").c_str(), 0700), 0); break;
        }

        const SnapshotRun run = runSnapshot(start);

        // Comparing the description instead of the number makes a failure say at once whether the
        // tool hung, was killed by a signal or did not start.
        EXPECT_EQ(describe(run), "exited with status " + std::to_string(c.status));
        switch (c.output) {
        case Output::Nothing: EXPECT_EQ(run.output, ""); break;
        case Output::Help:
            // rfind with position 0 can match only at the very start, so this checks that the help
            // begins with the usage line.
            EXPECT_EQ(run.output.rfind("Usage: vadrun-snapshot [--] FILE [WIDTH HEIGHT]\n", 0), 0U) << run.output;
            for (const char* topic : {"standard output", "500 x 500", "16384", "Exit status: 0", "1 rendering failed",
                                      "2 usage or file error"}) {
                EXPECT_NE(run.output.find(topic), std::string::npos) << "the help does not mention " << topic;
            }
            break;
        case Output::Version: EXPECT_EQ(run.output, "vadrun-snapshot " VADRUN_VERSION "\n"); break;
        case Output::Png: break;  // read below as the picture
        }
        if (c.error == nullptr) {
            EXPECT_EQ(run.errors, "");
        } else {
            EXPECT_TRUE(isOneMessage(run.errors, c.error));
        }
        EXPECT_EQ(filesIn(folder.path()), c.files);
        if (c.picture != nullptr) {
            const std::string picture = c.picture;
            // A fifo's bytes are gone once read, so its picture comes from what was collected
            // during the run. If any of the three sources holds no valid PNG, the image is 0 x 0
            // and the size checks fail.
            const Image seen = picture == "-"      ? pngFromBytes(run.output)
                               : picture == "fifo" ? pngFromBytes(run.fromFifo)
                                                   : readPng(in + picture);
            EXPECT_EQ(seen.width, c.width);
            EXPECT_EQ(seen.height, c.height);
        }
        struct stat status = {};
        switch (c.before) {
        case Before::Nothing: break;
        case Before::FileAndLink:
        case Before::DanglingLink:
            // A tool that renamed its new file over the link would leave a regular file here, and
            // linkTarget would answer "(not a link)".
            EXPECT_EQ(linkTarget(in + "link.png"), "real.png");
            if (c.picture == nullptr) {
                // When the tool refuses, the file behind the link must still hold what was put
                // there before the run.
                EXPECT_EQ(contentsOf(in + "real.png"), c.before == Before::FileAndLink ? "old" : "");
            }
            break;
        case Before::Fifo:
            // lstat looks at the name itself; S_ISFIFO fails if the tool put a regular file in the
            // fifo's place.
            EXPECT_TRUE(lstat((in + "fifo").c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) << "not a fifo now";
            break;
        case Before::Directory: EXPECT_EQ(filesIn(in + "folder"), std::vector<std::string>{}); break;
        }
    }
}

// Each kernel way's name field becomes part of the test's name through caseName.
INSTANTIATE_TEST_SUITE_P(Kernels, SnapshotTargets, testing::ValuesIn(kernelWays), caseName<KernelWay>);

// "-h", "--help" and the like at the start of text, as a tag or a help line
// lists them: separated by commas and spaces, up to the first other word.
std::vector<std::string> leadingOptions(const std::string& text)
{
    std::vector<std::string> options;
    std::istringstream words(text);
    std::string word;
    // Splitting at white space leaves the comma on its word: "  -h, --help  Show" gives "-h,",
    // "--help" and "Show", and the result is -h and --help.
    while (words >> word) {
        if (word.back() == ',') {
            word.pop_back();
        }
        if (word.empty()) {
            continue;  // a comma of its own, between two tags
        }
        if (word[0] != '-') {
            break;
        }
        options.push_back(word);
    }
    return options;
}

// A tag line as it reads: its font macro, font changes and escapes taken
// away, quotes made spaces.
std::string plainTag(std::string line)
{
    // The prefix also matches macros such as .BR and .BI. Everything before the first space goes;
    // without a space find returns npos, which min cuts down to the length, and nothing is left of
    // the line.
    if (line.rfind(".B", 0) == 0 || line.rfind(".I", 0) == 0) {
        line.erase(0, std::min(line.find(' '), line.size()));
    }
    std::string plain;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (line[i] != '\\' || i + 1 == line.size()) {
            // Quotes become spaces so that quoted arguments stay apart: .BR \-h ", " \-\-help
            // leaves -h, a lone comma and --help, and leadingOptions skips that comma.
            plain += line[i] == '"' ? ' ' : line[i];
            continue;
        }
        // Steps onto the escaped character. Only '-' is put out; any other escape vanishes
        // together with its character.
        ++i;
        if (line[i] == '-') {
            plain += '-';
        } else if (line[i] == 'f') {
            // The loop's own step then passes the font letter, so \fB disappears whole. This holds
            // for font names of one letter.
            ++i;  // \fB and the like
        }
    }
    return plain;
}

// The options tagged in the OPTIONS section: the line after each .TP.
std::vector<std::string> manualOptions(const std::string& page)
{
    std::vector<std::string> options;
    std::istringstream lines(page);
    std::string line;
    bool inOptions = false;
    bool tagNext = false;
    while (std::getline(lines, line)) {
        if (line.rfind(".SH", 0) == 0) {
            // Each section heading sets this afresh, so the tags of a later section are not
            // collected.
            inOptions = line.find("OPTIONS") != std::string::npos;
        } else if (inOptions && line.rfind(".TP", 0) == 0) {
            // Tested before the tag branch, so that the macro line itself is not taken for the
            // tag.
            tagNext = true;
        } else if (inOptions && tagNext) {
            // Cleared after one line, so the description that follows the tag is not searched for
            // options.
            tagNext = false;
            const std::vector<std::string> tag = leadingOptions(plainTag(line));
            options.insert(options.end(), tag.begin(), tag.end());
        }
    }
    return options;
}

// Every option --help lists has its own entry under OPTIONS, and every
// entry there is one --help lists: the synopsis naming an option is not
// enough.
TEST(SnapshotManual, DescribesUnderOptionsEachOptionTheHelpLists)
{
    const SnapshotRun help = runSnapshot(SnapshotStart{{"--help"}});
    ASSERT_EQ(describe(help), "exited with status 0");
    std::vector<std::string> helpOptions;
    std::istringstream lines(help.output);
    std::string line;
    while (std::getline(lines, line)) {
        // Only help lines indented by two spaces and starting with a dash are option entries; the
        // usage line and running text are passed over.
        if (line.rfind("  -", 0) == 0) {
            const std::vector<std::string> listed = leadingOptions(line);
            helpOptions.insert(helpOptions.end(), listed.begin(), listed.end());
        }
    }
    // With an empty list the first loop below would pass without having checked anything.
    ASSERT_FALSE(helpOptions.empty()) << "--help lists no options:\n" << help.output;
    const std::vector<std::string> pageOptions = manualOptions(contentsOf(MANUAL_PAGE));
    const auto among = [](const std::vector<std::string>& options, const std::string& option) {
        return std::find(options.begin(), options.end(), option) != options.end();
    };
    for (const std::string& option : helpOptions) {
        EXPECT_TRUE(among(pageOptions, option)) << option << " has no entry under OPTIONS in " MANUAL_PAGE;
    }
    // The opposite direction finds entries left in the manual after an option has gone from the
    // help.
    for (const std::string& option : pageOptions) {
        EXPECT_TRUE(among(helpOptions, option)) << option << " is under OPTIONS in " MANUAL_PAGE " but not in --help";
    }
}

// Clones of /dev/null and /dev/full made in the test's own folder: the tool
// writes into a device as cp does, and a device that takes nothing is a
// failure, never a success; neither becomes a file.
TEST(SnapshotCommandLine, WritesIntoADeviceAndLeavesItADevice)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "making device nodes needs root";
    }
    struct Case {
        const char* name;
        unsigned minor;
        int status;
        const char* error;  // nullptr: silent
    };
    // On Linux, character devices with major number 1 are the memory devices: minor 3 is null and
    // 7 is full, whose writes fail with ENOSPC.
    const Case cases[] = {
        {"null", 3, 0, nullptr},
        {"full", 7, 2, "cannot write full: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryDirectory folder("snapshot-device");
        const std::string node = folder.path() + "/" + c.name;
        const dev_t number = makedev(1, c.minor);
        // Even root may be refused a device node, for example in a container. The skip returns
        // from the whole test, not just from this case.
        if (mknod(node.c_str(), S_IFCHR | 0666, number) != 0) {
            GTEST_SKIP() << "mknod: " << std::strerror(errno);
        }
        // The name is relative and is resolved in the working directory set next, so the expected
        // message says "full" without a path.
        SnapshotStart start{{c.name, "20", "10"}};
        start.workingDirectory = folder.path();
        const SnapshotRun run = runSnapshot(start);
        EXPECT_EQ(describe(run), "exited with status " + std::to_string(c.status));
        EXPECT_EQ(run.output, "");
        if (c.error == nullptr) {
            EXPECT_EQ(run.errors, "");
        } else {
            EXPECT_TRUE(isOneMessage(run.errors, c.error));
        }
        struct stat status = {};
        ASSERT_EQ(lstat(node.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device became something else";
        // The type alone would not show that the node had been replaced by a different character
        // device.
        EXPECT_EQ(status.st_rdev, number);
        EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{c.name});
    }
}

// Standard output on a device that takes nothing: the help and the version
// fail as the picture does, with status 2 and the one line that says so.
TEST(SnapshotCommandLine, ReportsAStandardOutputThatTakesNothing)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // The message names what was being written, so each kind of output has its own text though the
    // cause is the same.
    const Case cases[] = {
        {{"--help"}, "cannot write the help to standard output: No space left on device"},
        {{"-h"}, "cannot write the help to standard output: No space left on device"},
        {{"--version"}, "cannot write the version to standard output: No space left on device"},
        {{"-", "20", "10"}, "cannot write the picture to standard output: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        SnapshotStart start{c.arguments};
        // With outputTo set the run's output stays empty, so only the status and standard error
        // can be checked.
        start.outputTo = "/dev/full";
        const SnapshotRun run = runSnapshot(start);
        EXPECT_EQ(describe(run), "exited with status 2");
        EXPECT_TRUE(isOneMessage(run.errors, c.error));
    }
}

}  // namespace
