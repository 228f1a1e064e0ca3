// Maps the heap counter's record for the test.
#include "heap_watch.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Creates a record file, maps it shared and names it in the program's environment, so that counts
// written by the program can be read here. A successful open comes first, since environment and
// now use the path and mapping it sets.
HeapWatch::~HeapWatch()
{
    if (record_ != nullptr) {
        munmap(record_, sizeof(HeapRecord));
    }
    if (!path_.empty()) {
        unlink(path_.c_str());
    }
}

std::string HeapWatch::open(const std::string& directory)
{
    std::string pattern = directory + "/heap-record-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        return "cannot make " + pattern + ": " + std::strerror(errno);
    }
    path_ = pattern;
    void* shared = MAP_FAILED;
    // A new file is empty, and touching a mapping beyond its end raises SIGBUS; the added bytes
    // read as zero.
    if (ftruncate(fd, sizeof(HeapRecord)) == 0) {
        shared = mmap(nullptr, sizeof(HeapRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    // Saved before close, which may overwrite errno; the mapping outlives the descriptor.
    const int error = errno;
    close(fd);
    if (shared == MAP_FAILED) {
        return "cannot map " + path_ + ": " + std::strerror(error);
    }
    record_ = static_cast<HeapRecord*>(shared);
    return {};
}

std::vector<std::string> HeapWatch::environment(const std::string& counterPath) const
{
    const char* preloaded = std::getenv("LD_PRELOAD");
    std::string preload = "LD_PRELOAD=";
    // With a.so already preloaded and counter c.so, the result is LD_PRELOAD=a.so:c.so.
    if (preloaded != nullptr && *preloaded != '\0') {
        preload += std::string(preloaded) + ":";
    }
    return {preload + counterPath, std::string(heapRecordVariable) + "=" + path_};
}

HeapFigures HeapWatch::now() const
{
    if (record_ == nullptr) {
        return {0, 0};
    }
    return {record_->blocks.load(), record_->bytes.load()};
}
