# Installing and the Debian package: `cmake --install` puts the programs, the
# desktop entry, the icons, the metainfo and the manual pages under the
# prefix's GNUInstallDirs places, and `cpack -G DEB` wraps the same files
# with the Debian copyright and changelog, which are Debian's formats and so
# only the Debian package's (packaging/build-deb.sh builds it as Debian does).
include(GNUInstallDirs)
find_program(VADRUN_GZIP gzip REQUIRED)

set(VADRUN_MAINTAINER "The vadrun developers <vadrun@localhost>"
    CACHE STRING "Maintainer field of the Debian package: whoever builds it, as Name <address>")
set(VADRUN_SCREENSHOT_URL "https://vadrun.example/screenshots/vadrun.png"
    CACHE STRING "Where software centres fetch the screenshot (docs/vadrun.png) named in the metainfo")

install(TARGETS vadrun vadrun-snapshot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/desktop/vadrun.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
foreach(size IN ITEMS 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/desktop/icons/vadrun-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps RENAME vadrun.png)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/desktop/vadrun.metainfo.xml ${PROJECT_BINARY_DIR}/desktop/vadrun.metainfo.xml
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/desktop/vadrun.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The changelog entry is signed by whoever builds the package.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)

# gzip -n leaves out the name and time, so the same sources give the same bytes.
set(compressed "")
foreach(source IN ITEMS ${PROJECT_SOURCE_DIR}/docs/man/vadrun.1 ${PROJECT_SOURCE_DIR}/docs/man/vadrun-snapshot.1
                        ${PROJECT_BINARY_DIR}/packaging/changelog)
    get_filename_component(name ${source} NAME)
    set(copy ${PROJECT_BINARY_DIR}/compressed/${name})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND ${VADRUN_GZIP} -9nf ${copy}
        DEPENDS ${source}
        COMMENT "Compressing ${name}"
        VERBATIM)
    list(APPEND compressed ${copy}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/compressed/vadrun.1.gz ${PROJECT_BINARY_DIR}/compressed/vadrun-snapshot.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/compressed/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
# One package of everything installed and the Debian files.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_PACKAGE_NAME vadrun)
set(CPACK_PACKAGE_VENDOR "The vadrun developers")
set(CPACK_PACKAGE_CONTACT "${VADRUN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VADRUN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OpenGL scene of a cube and its planar projected shadow")
set(CPACK_PACKAGE_DESCRIPTION
    "vadrun opens a window and draws a still OpenGL 1.1 scene in it: a grey floor,
a tilted cube with six coloured faces and the cube's translucent black shadow
from a point light straight above, flattened onto the floor by a planar
shadow-projection matrix. Escape or closing the window ends it.

vadrun-snapshot draws the same frame offscreen through EGL, with no X server,
at any size and saves it as a PNG picture.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# glxinfo and eglinfo, which the manual page points to for what OpenGL the
# machine has.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS mesa-utils)
# Dependencies come from the libraries the binaries link, via dpkg-shlibdeps,
# and one that no binary links: the plugin libdecor loads to draw the
# window's frame on Wayland, which libdecor only recommends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS libdecor-0-plugin-1-cairo)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
