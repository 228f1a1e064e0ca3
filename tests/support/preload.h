// The environment that preloads libraries into a program under test, after
// whatever the test itself was started with (the sanitizer build preloads
// Mesa's driver). ld.so splits LD_PRELOAD at spaces as well as colons, so a
// library is named there by its file name alone and found through
// LD_LIBRARY_PATH, which is split at colons only: a build folder may have a
// space in its path.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// more, then LD_PRELOAD and LD_LIBRARY_PATH with each of the libraries (paths).
inline std::vector<std::string> preloading(const std::vector<std::string>& libraries,
                                           std::vector<std::string> more = {})
{
    const char* givenPreload = std::getenv("LD_PRELOAD");
    const char* givenPath = std::getenv("LD_LIBRARY_PATH");
    std::string names = givenPreload != nullptr ? givenPreload : "";
    std::string folders;
    for (const std::string& library : libraries) {
        const std::string::size_type slash = library.rfind('/');
        names += (names.empty() ? "" : ":") + library.substr(slash + 1);
        folders += (folders.empty() ? "" : ":") + (slash == std::string::npos ? "." : library.substr(0, slash));
    }
    if (givenPath != nullptr && *givenPath != '\0') {
        folders += std::string(folders.empty() ? "" : ":") + givenPath;
    }
    more.push_back("LD_PRELOAD=" + names);
    more.push_back("LD_LIBRARY_PATH=" + folders);
    return more;
}
