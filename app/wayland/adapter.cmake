# The Wayland adapter: wayland-client, libdecor (the xdg-shell window and
# its frame), EGL and xkbcommon, found through pkg-config as their Debian
# packages ship them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(wayland REQUIRED IMPORTED_TARGET wayland-client wayland-egl egl xkbcommon libdecor-0)

target_sources(toolkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/toolkit_wayland.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wayland_keyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wayland_outputs.cpp)
target_link_libraries(toolkit PRIVATE PkgConfig::wayland OpenGL::GL)
