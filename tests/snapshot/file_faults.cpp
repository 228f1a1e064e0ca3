// Preloaded into vadrun-snapshot: the file system and kernel of another
// machine. VADRUN_FAULT_TMPFILE=EOPNOTSUPP|EISDIR|EINVAL refuses O_TMPFILE as
// file systems and old kernels do; VADRUN_FAULT_EMPTY_PATH_LINK refuses
// linkat(AT_EMPTY_PATH) as Linux 6.1 does to users without
// CAP_DAC_READ_SEARCH; VADRUN_FAULT_STEP=write|fsync|link|rename fails that
// call (EIO) for files in VADRUN_FAULT_DIRECTORY only.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

template <typename Function>
Function next(const char* name)
{
    // RTLD_NEXT searches the libraries after this one, so it finds the real function. Calling it
    // by its plain name would enter the wrapper again without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool failing(const char* step)
{
    const char* asked = std::getenv("VADRUN_FAULT_STEP");
    return asked != nullptr && std::strcmp(asked, step) == 0;
}

bool inFaultDirectory(const char* path)
{
    const char* directory = std::getenv("VADRUN_FAULT_DIRECTORY");
    // Compares text only, so the directory must be spelled as the path spells it; a relative path
    // does not match an absolute directory. An empty directory is ruled out first, since a prefix
    // of length 0 would match every path.
    return directory != nullptr && *directory != '\0' && std::strncmp(path, directory, std::strlen(directory)) == 0;
}

// Gets the path back from the kernel's link for the descriptor. A file made with O_TMPFILE has no
// name, but its link still starts with its directory, so it matches too.
bool fdInFaultDirectory(int fd)
{
    char procEntry[64];
    std::snprintf(procEntry, sizeof procEntry, "/proc/self/fd/%d", fd);
    char file[4096];
    // readlink writes no terminator; one byte is kept free for it.
    const ssize_t length = readlink(procEntry, file, sizeof file - 1);
    if (length < 0) {
        return false;
    }
    file[length] = '\0';
    return inFaultDirectory(file);
}

// The errno O_TMPFILE is refused with; 0: allowed.
int tmpfileRefusal(int flags)
{
    const char* asked = std::getenv("VADRUN_FAULT_TMPFILE");
    // O_TMPFILE contains the bit of O_DIRECTORY, so all its bits must be compared: a plain
    // non-zero test would also refuse an ordinary opening of a directory.
    if ((flags & O_TMPFILE) != O_TMPFILE || asked == nullptr) {
        return 0;
    }
    struct Name {
        const char* name;
        int error;
    };
    for (const Name& n : {Name{"EOPNOTSUPP", EOPNOTSUPP}, Name{"EISDIR", EISDIR}, Name{"EINVAL", EINVAL}}) {
        if (std::strcmp(asked, n.name) == 0) {
            return n.error;
        }
    }
    return 0;
}

int openAt(int directory, const char* path, int flags, mode_t mode)
{
    if (const int error = tmpfileRefusal(flags)) {
        errno = error;
        return -1;
    }
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(directory, path, flags, mode);
}

// The caller passes a mode only with O_CREAT or O_TMPFILE; reading the argument without either
// would be undefined behaviour.
mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int))
                                                                       : 0;
}

}  // namespace

// Parameter names as in glibc's headers.
extern "C" int open(const char* file, int oflag, ...)
{
    va_list arguments;
    va_start(arguments, oflag);
    const mode_t mode = modeOf(oflag, arguments);
    va_end(arguments);
    return openAt(AT_FDCWD, file, oflag, mode);
}

// Programs built for large files call this name, and would otherwise bypass the refusal.
extern "C" int open64(const char* file, int oflag, ...) __attribute__((alias("open")));

extern "C" int openat(int fd, const char* file, int oflag, ...)
{
    va_list arguments;
    va_start(arguments, oflag);
    const mode_t mode = modeOf(oflag, arguments);
    va_end(arguments);
    return openAt(fd, file, oflag, mode);
}

extern "C" ssize_t write(int fd, const void* buf, size_t n)
{
    // The step is checked first, so the /proc lookup happens only when this fault is asked for.
    // Nothing is written before the failure.
    if (failing("write") && fdInFaultDirectory(fd)) {
        errno = EIO;
        return -1;
    }
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, buf, n);
}

extern "C" int fsync(int fd)
{
    if (failing("fsync") && fdInFaultDirectory(fd)) {
        errno = EIO;
        return -1;
    }
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int linkat(int fromfd, const char* from, int tofd, const char* to, int flags)
{
    // Comes before the step fault: with both set, a link by empty path gets ENOENT, and one
    // without the flag still reaches the EIO below.
    if ((flags & AT_EMPTY_PATH) != 0 && std::getenv("VADRUN_FAULT_EMPTY_PATH_LINK") != nullptr) {
        errno = ENOENT;
        return -1;
    }
    if (failing("link") && inFaultDirectory(to)) {
        errno = EIO;
        return -1;
    }
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromfd, from, tofd, to, flags);
}

// glibc's second name is "new", which C++ cannot take.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int rename(const char* old, const char* replaced)
{
    // Judged by the new name, the one the call would create or replace; the old file stays
    // untouched.
    if (failing("rename") && inFaultDirectory(replaced)) {
        errno = EIO;
        return -1;
    }
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(old, replaced);
}
