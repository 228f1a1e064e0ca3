# The X11 adapter: freeglut for the window and GLX for the context, with the
# window's identity set by Xlib as it is mapped.
find_package(GLUT REQUIRED)
find_package(X11 REQUIRED)

target_sources(toolkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/toolkit_x11.cpp ${CMAKE_CURRENT_LIST_DIR}/window_identity.cpp)
target_link_libraries(toolkit PRIVATE GLUT::GLUT OpenGL::GLX X11::X11 ${CMAKE_DL_LIBS})
# The adapter's XMapWindow must be the one libglut binds to: each program on
# the adapter exports it (x11/toolkit_x11.cpp says why).
target_link_options(toolkit INTERFACE LINKER:--export-dynamic-symbol=XMapWindow)

# The window's icon is compiled in from the desktop icons of the sizes it
# carries (taskbars and switchers scale these).
set(window_icons "")
foreach(size IN ITEMS 16 32 48 64)
    list(APPEND window_icons ${PROJECT_SOURCE_DIR}/desktop/icons/vadrun-${size}.png)
endforeach()
set(window_icon_header ${CMAKE_CURRENT_BINARY_DIR}/x11/window_icon_pixels.h)
# Ninja makes an output's folder itself; Make does not.
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/x11)
add_custom_command(OUTPUT ${window_icon_header}
    COMMAND window-icon-header ${window_icon_header} ${window_icons}
    DEPENDS window-icon-header ${window_icons}
    COMMENT "Making the window's icon from desktop/icons"
    VERBATIM)
target_sources(toolkit PRIVATE ${window_icon_header})
target_include_directories(toolkit PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/x11)
