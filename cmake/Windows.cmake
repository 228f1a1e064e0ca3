# The Windows build: the program with the Win32 adapter, its tests under Wine
# and its installer and zip. vadrun-snapshot and the Debian package are Linux's.
enable_language(RC)

find_package(OpenGL REQUIRED)
# scene/ links GLVND's OpenGL::OpenGL; on Windows that library is opengl32.
add_library(OpenGL::OpenGL INTERFACE IMPORTED)
target_link_libraries(OpenGL::OpenGL INTERFACE OpenGL::GL)

add_subdirectory(geometry)
add_subdirectory(scene)
add_subdirectory(app)

include(cmake/WindowsPackaging.cmake)

if(BUILD_TESTING)
    add_subdirectory(tests/windows)
endif()
