// Preloaded into vadrun-snapshot: a driver that fails inside the frame.
// VADRUN_FAULT_GL=error makes the first glGetError after the frame's glClear,
// the frame's own check, report GL_OUT_OF_MEMORY; VADRUN_FAULT_GL=bad_alloc makes the frame's
// glClear throw std::bad_alloc, as Mesa's C++ parts do when memory runs out.
#include <GL/gl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool asked(const char* fault)
{
    const char* given = std::getenv("VADRUN_FAULT_GL");
    return given != nullptr && std::strcmp(given, fault) == 0;
}

std::atomic<bool> frameStarted{false};
std::atomic<bool> errorReported{false};

}  // namespace

// Parameter names as in <GL/gl.h>.
extern "C" GLenum glGetError()
{
    if (asked("error") && frameStarted && !errorReported.exchange(true)) {
        return GL_OUT_OF_MEMORY;
    }
    static const auto real = reinterpret_cast<GLenum (*)()>(dlsym(RTLD_NEXT, "glGetError"));
    return real();
}

extern "C" void glClear(GLbitfield mask)
{
    if (asked("bad_alloc")) {
        throw std::bad_alloc();
    }
    frameStarted = true;
    static const auto real = reinterpret_cast<void (*)(GLbitfield)>(dlsym(RTLD_NEXT, "glClear"));
    real(mask);
}
