#!/usr/bin/env bash
# Builds the Debian package as Debian builds its own: a separate build with
# the compiler and linker flags of dpkg-buildflags (every hardening feature
# on), no tests, stripped binaries. The same commit gives the same bytes
# wherever and whenever it is built, by whomever: the package's times are
# SOURCE_DATE_EPOCH (the last commit's, when not given) and its modes do not
# follow the caller's umask.
# Usage: packaging/build-deb.sh BUILD_DIR [CMAKE_OPTION...]
# e.g. packaging/build-deb.sh build/package -DVADRUN_MAINTAINER="Jane Doe <jane@example.net>"
# The package ends up in BUILD_DIR/package; CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [CMAKE_OPTION...]" >&2; exit 2; }
build=$1
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
umask 022
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    # A tree from git archive has no history, but every file has the commit's time.
    if [ -e "$source_dir/.git" ]; then
        SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$(stat -c %Y "$source_dir/CMakeLists.txt")
    fi
fi
export SOURCE_DATE_EPOCH

# dpkg-buildflags would map the folder the script is called from to "." in
# what the compiler writes; the build maps the checkout and the build folder
# itself, wherever it is called from.
flag() { DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath" dpkg-buildflags --get "$1"; }
# CMake reads no CPPFLAGS, so the preprocessor's flags (_FORTIFY_SOURCE) go
# with the compiler's, as debhelper passes them.
cxxflags="$(flag CPPFLAGS) $(flag CXXFLAGS)"
ldflags=$(flag LDFLAGS)

# Every flag on the command line, so a build folder configured before takes
# the flags of today.
cmake -S "$source_dir" -B "$build" -G Ninja \
      -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
      -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
      -DCMAKE_STRIP="$source_dir/packaging/strip.sh" "$@" >/dev/null
cmake --build "$build" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || { echo "cpack failed; see $build/_CPack_Packages" >&2; exit 1; }
ls "$build"/package/vadrun_*.deb
