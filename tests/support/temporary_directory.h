// A fresh directory under /tmp for one test's files, removed with all it
// holds when the test is done.
#pragma once

#include <cstdlib>

#include <filesystem>
#include <string>
#include <system_error>

class TemporaryDirectory {
public:
    // /tmp/vadrun-NAME-XXXXXX, the Xs made unique.
    explicit TemporaryDirectory(const std::string& name)
    {
        std::string pattern = "/tmp/vadrun-" + name + "-XXXXXX";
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
