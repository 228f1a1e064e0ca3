// The temporary file is made with O_TMPFILE where the file system has it: it
// has no name until the picture is complete, so a process killed at any
// point leaves nothing behind. Elsewhere it is a dot file beside the target,
// removed on every error path; only a SIGKILL can leave one.
#include "target_file.h"

#include "report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// As many as the kernel follows in one path.
const int mostLinks = 40;

// path's directory, "." if it has none.
void directoryOf(const char* path, char (&directory)[PATH_MAX])
{
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::snprintf(directory, sizeof directory, ".");
    } else if (slash == path) {
        std::snprintf(directory, sizeof directory, "/");
    } else {
        std::snprintf(directory, sizeof directory, "%.*s", static_cast<int>(slash - path), path);
    }
}

// Leaves target.path naming the file the links end at, which may not exist
// yet; false with errno set if they cannot be followed.
bool followLinks(Target& target, struct stat& status)
{
    for (int links = 0;; ++links) {
        if (lstat(target.path, &status) != 0) {
            target.exists = false;
            return errno == ENOENT;
        }
        target.exists = true;
        if (!S_ISLNK(status.st_mode)) {
            return true;
        }
        if (links == mostLinks) {
            errno = ELOOP;
            return false;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(target.path, link, sizeof link - 1);
        if (length < 0) {
            return false;
        }
        link[length] = '\0';
        char next[PATH_MAX];
        char directory[PATH_MAX];
        directoryOf(target.path, directory);
        const int written = link[0] == '/' ? std::snprintf(next, sizeof next, "%s", link)
                                           : std::snprintf(next, sizeof next, "%s/%s", directory, link);
        if (written < 0 || written >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(target.path, next, static_cast<std::size_t>(written) + 1);
    }
}

// ".NAME.XXXXXX" beside the target.
bool temporaryName(Target& target, unsigned attempt)
{
    char directory[PATH_MAX];
    directoryOf(target.path, directory);
    const char* slash = std::strrchr(target.path, '/');
    const char* base = slash != nullptr ? slash + 1 : target.path;
    const int written = std::snprintf(target.temporaryPath, sizeof target.temporaryPath, "%s/.%s.%06x", directory,
                                      base, (static_cast<unsigned>(getpid()) * 7919U + attempt) & 0xffffffU);
    if (written < 0 || written >= PATH_MAX) {
        target.temporaryPath[0] = '\0';
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

bool openTemporary(Target& target)
{
    char directory[PATH_MAX];
    directoryOf(target.path, directory);
    target.fd = open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (target.fd >= 0) {
        return true;
    }
    // EISDIR: a kernel without O_TMPFILE; EOPNOTSUPP or EINVAL: a file
    // system without it (which of the two depends on the file system).
    if (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL) {
        for (unsigned attempt = 0; attempt < 100 && temporaryName(target, attempt); ++attempt) {
            target.fd = open(target.temporaryPath, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (target.fd >= 0 || errno != EEXIST) {
                break;
            }
        }
        if (target.fd >= 0) {
            return true;
        }
        target.temporaryPath[0] = '\0';
    }
    report("cannot write %s: cannot make a temporary file in %s: %s", target.name, directory, std::strerror(errno));
    return false;
}

bool writeAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Gives the unnamed file the name path; false with errno set.
bool linkUnnamed(int fd, const char* path)
{
    // AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH; the /proc link works for anyone.
    if (linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, procPath, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0;
}

// The written temporary file becomes the target.
bool placeFile(Target& target)
{
    if (target.temporaryPath[0] == '\0') {
        // No file there yet: the complete picture gets its first name at once.
        if (!target.exists && linkUnnamed(target.fd, target.path)) {
            return true;
        }
        // Replacing one: a name beside it, then a rename, which replaces
        // atomically. A SIGKILL between the two leaves the whole picture
        // under that name.
        bool linked = false;
        for (unsigned attempt = 0; !linked && attempt < 100 && temporaryName(target, attempt); ++attempt) {
            linked = linkUnnamed(target.fd, target.temporaryPath);
            if (!linked && errno != EEXIST) {
                break;
            }
        }
        if (!linked) {
            target.temporaryPath[0] = '\0';
            report("cannot write %s: cannot name the temporary file: %s", target.name, std::strerror(errno));
            return false;
        }
    }
    if (std::rename(target.temporaryPath, target.path) != 0) {
        report("cannot write %s: cannot rename the temporary file onto it: %s", target.name, std::strerror(errno));
        return false;
    }
    target.temporaryPath[0] = '\0';
    return true;
}

}  // namespace

bool openTarget(const char* name, Target& target)
{
    target.name = name;
    if (std::strcmp(name, "-") == 0) {
        target.kind = Target::Kind::StandardOutput;
        return true;
    }
    const std::size_t length = std::strlen(name);
    if (length == 0) {
        report("the file name is empty");
        return false;
    }
    if (length >= PATH_MAX) {
        report("cannot write %s: %s", name, std::strerror(ENAMETOOLONG));
        return false;
    }
    struct stat status = {};
    // "DIR/" names a directory, or nothing at all.
    if (name[length - 1] == '/') {
        const bool directory = stat(name, &status) == 0 && S_ISDIR(status.st_mode);
        report("cannot write %s: %s", name, directory ? "is a directory" : std::strerror(errno));
        return false;
    }
    std::memcpy(target.path, name, length + 1);
    if (!followLinks(target, status)) {
        report("cannot write %s: %s", name, std::strerror(errno));
        return false;
    }
    if (target.exists && S_ISDIR(status.st_mode)) {
        report("cannot write %s: is a directory", name);
        return false;
    }
    if (target.exists && !S_ISREG(status.st_mode)) {
        target.kind = Target::Kind::Stream;
        return true;
    }
    target.kind = Target::Kind::File;
    if (!openTemporary(target)) {
        return false;
    }
    // The file that replaces one keeps its permissions, as one written in
    // place would: a private picture stays private.
    if (target.exists) {
        fchmod(target.fd, status.st_mode & 07777);
    }
    return true;
}

bool writeTarget(Target& target, const char* bytes, std::size_t size)
{
    switch (target.kind) {
    case Target::Kind::StandardOutput:
        if (!writeAll(STDOUT_FILENO, bytes, size)) {
            report("cannot write the picture to standard output: %s", std::strerror(errno));
            return false;
        }
        return true;
    case Target::Kind::Stream: {
        // Opened only now, with the whole PNG in hand: a fifo's reader waits
        // for nothing while the picture is drawn, and a failed picture sends
        // a device nothing. As cp does, it is written into, never replaced.
        const int fd = open(target.path, O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            report("cannot open %s: %s", target.name, std::strerror(errno));
            return false;
        }
        const bool written = writeAll(fd, bytes, size);
        const int error = errno;
        const bool closed = close(fd) == 0;
        if (!written || !closed) {
            report("cannot write %s: %s", target.name, std::strerror(written ? errno : error));
            return false;
        }
        return true;
    }
    case Target::Kind::File:
        break;
    }
    if (!writeAll(target.fd, bytes, size) || fsync(target.fd) != 0) {
        report("cannot write %s: writing the temporary file failed: %s", target.name, std::strerror(errno));
        abandonTarget(target);
        return false;
    }
    const bool placed = placeFile(target);
    abandonTarget(target);
    return placed;
}

void abandonTarget(Target& target)
{
    if (target.fd >= 0) {
        close(target.fd);
        target.fd = -1;
    }
    if (target.temporaryPath[0] != '\0') {
        unlink(target.temporaryPath);
        target.temporaryPath[0] = '\0';
    }
}
