# The web build's own settings: geometry/ and scene/ as they are, on the
# OpenGL layer of webgl/ and the page's adapter of app/web/, compiled by
# Emscripten into build/web/page.
if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "The web build needs Emscripten's toolchain: cmake --workflow --preset web")
endif()

# Debian's emcc runs its JavaScript tools on the node its configuration
# names, and they load node-acorn from Debian's module folder. A node that
# PATH or the environment offers otherwise looks elsewhere and every link
# fails ("Cannot find module 'acorn'"), so each link names the folder.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The page's tests hold it against vadrun-snapshot, and the layer's
# arithmetic is tested natively: neither can be built by Emscripten, so a
# native build of this same tree in build/web/host makes them. Emscripten's
# toolchain must not reach it: a plain cmake of its own, with the compiler
# the machine offers.
include(ExternalProject)
set(VADRUN_HOST_DIR ${PROJECT_BINARY_DIR}/host)
ExternalProject_Add(host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${VADRUN_HOST_DIR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBUILD_TESTING=OFF
               -DVADRUN_WEB_HOST=ON
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${VADRUN_HOST_DIR} --target vadrun-snapshot gl_math_test gl_layer_test
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
