# Installing and the Debian package: `cmake --install` puts the programs under
# the prefix's bin/, and `cpack -G DEB` wraps the same files.
include(GNUInstallDirs)
install(TARGETS vadrun vadrun-snapshot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vadrun)
set(CPACK_PACKAGE_VENDOR "vadrun developers")
set(CPACK_PACKAGE_CONTACT "vadrun developers <vadrun@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OpenGL scene of a cube and its planar projected shadow")
set(CPACK_PACKAGE_DESCRIPTION
    "A still OpenGL scene: a grey floor, a tilted cube with six coloured faces\n and the cube's translucent black shadow from a point light straight above.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Dependencies come from the libraries the binaries link, via dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
