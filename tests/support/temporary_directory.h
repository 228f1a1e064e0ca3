// A fresh directory in the build folder's temporary folder for one test's
// files, removed with all it holds when the test is done.
#pragma once

#include <cstdlib>

#include <filesystem>
#include <string>
#include <system_error>

#ifndef TEST_SCRATCH_DIRECTORY
#error "TEST_SCRATCH_DIRECTORY names the folder for the tests' own files"
#endif

class TemporaryDirectory {
public:
    // NAME-XXXXXX in that folder, the Xs made unique.
    explicit TemporaryDirectory(const std::string& name)
    {
        std::string pattern = TEST_SCRATCH_DIRECTORY "/" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }

    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    TemporaryDirectory(TemporaryDirectory&&) = delete;
    TemporaryDirectory& operator=(TemporaryDirectory&&) = delete;

    ~TemporaryDirectory()
    {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }

    // Empty if the directory could not be made.
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};
