# The Windows installer (NSIS, 64-bit) and the portable zip hold the same
# three files: vadrun.exe, its licence and a short README.
install(TARGETS vadrun RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)

set(CPACK_GENERATOR "NSIS64;ZIP")
set(CPACK_PACKAGE_NAME vadrun)
set(CPACK_PACKAGE_VENDOR "The vadrun developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OpenGL scene of a cube and its planar projected shadow")
set(VADRUN_PACKAGE_FILES ${PROJECT_BINARY_DIR}/package/vadrun-${PROJECT_VERSION}-win64)  # .exe and .zip
get_filename_component(CPACK_PACKAGE_FILE_NAME ${VADRUN_PACKAGE_FILES} NAME)
get_filename_component(CPACK_PACKAGE_DIRECTORY ${VADRUN_PACKAGE_FILES} DIRECTORY)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# Program Files\vadrun, a Start-menu shortcut "Vadrun" (which takes the
# exe's icon) and the Add/Remove Programs entry, keyed "vadrun".
set(CPACK_PACKAGE_INSTALL_DIRECTORY vadrun)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY vadrun)
set(CPACK_PACKAGE_EXECUTABLES vadrun Vadrun)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)  # the shortcut's exe is beside the uninstaller, not in bin
set(CPACK_NSIS_PACKAGE_NAME vadrun)
set(CPACK_NSIS_DISPLAY_NAME vadrun)
set(CPACK_NSIS_INSTALLED_ICON_NAME vadrun.exe)
set(CPACK_NSIS_MUI_ICON ${VADRUN_ICON_FILE})
set(CPACK_NSIS_MUI_UNIICON ${VADRUN_ICON_FILE})
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# CPack's NSIS64 still makes a 32-bit installer, which a 64-bit-only Wine
# (and Windows without its 32-bit layer) cannot start; nsis ships the
# amd64-unicode stubs.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The installer keeps its folder in Software\VENDOR\vadrun; CPack's
# uninstaller removes that key but leaves VENDOR, empty. Removing the key
# first lets the vendor's go with it, when no other program of ours has one.
set(vendor_key "Software\\\\${CPACK_PACKAGE_VENDOR}")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "DeleteRegKey SHCTX '${vendor_key}\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}'
DeleteRegKey /ifempty SHCTX '${vendor_key}'")
include(CPack)
