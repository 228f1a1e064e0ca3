// A record that a counter preloaded into the program under test writes and
// the test or benchmark that started the program reads: a small file in the
// build folder that both map, named to the program by an environment
// variable. Header only, so that the preloaded libraries need nothing else.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// The program's side, for a preloaded library's constructor: the record the
// variable names, mapped, or nullptr. It allocates nothing, so a counter of
// allocations may call it.
template <typename Record>
Record* mapRecordNamedBy(const char* variable)
{
    const char* path = std::getenv(variable);
    const int fd = path != nullptr ? open(path, O_RDWR | O_CLOEXEC) : -1;
    if (fd < 0) {
        return nullptr;
    }
    void* shared = mmap(nullptr, sizeof(Record), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return shared != MAP_FAILED ? static_cast<Record*>(shared) : nullptr;
}

// The starting side: makes the record's file, zeroed, maps it, and removes
// both when done.
template <typename Record>
class SharedRecord {
public:
    SharedRecord() = default;
    SharedRecord(const SharedRecord&) = delete;
    SharedRecord& operator=(const SharedRecord&) = delete;
    SharedRecord(SharedRecord&&) = delete;
    SharedRecord& operator=(SharedRecord&&) = delete;
    ~SharedRecord()
    {
        if (record_ != nullptr) {
            munmap(record_, sizeof(Record));
        }
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }

    // Makes the file in directory. Empty on success, otherwise what failed.
    std::string open(const std::string& directory)
    {
        std::string pattern = directory + "/record-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            return "cannot make " + pattern + ": " + std::strerror(errno);
        }
        path_ = pattern;
        void* shared = MAP_FAILED;
        if (ftruncate(fd, sizeof(Record)) == 0) {
            shared = mmap(nullptr, sizeof(Record), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        }
        const int error = errno;
        close(fd);
        if (shared == MAP_FAILED) {
            return "cannot map " + path_ + ": " + std::strerror(error);
        }
        record_ = static_cast<Record*>(shared);
        return {};
    }

    // nullptr until open() has succeeded.
    [[nodiscard]] const Record* get() const { return record_; }

    // variable=path, for the program's environment.
    [[nodiscard]] std::string assignment(const char* variable) const { return std::string(variable) + "=" + path_; }

private:
    std::string path_;
    Record* record_ = nullptr;
};
