# The Windows installer (NSIS, 64-bit) and the portable zip hold the same
# four files: vadrun.exe and vadrun.com, its licence and a short README,
# both text files with Windows' line ends, for Notepad.
install(TARGETS vadrun vadrun-console RUNTIME DESTINATION .)
foreach(text IN ITEMS "LICENSE;LICENSE.txt" "packaging/windows/README.txt;README.txt")
    list(GET text 0 source)
    list(GET text 1 name)
    configure_file(${PROJECT_SOURCE_DIR}/${source} ${PROJECT_BINARY_DIR}/package-text/${name} @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/package-text/${name} DESTINATION .)
endforeach()

# The same commit gives the same zip and installer: every file's date is
# SOURCE_DATE_EPOCH, or the last commit's, or with no history (a tree from
# git archive, whose files carry the commit's date) the top file's.
set(source_date $ENV{SOURCE_DATE_EPOCH})
if("${source_date}" STREQUAL "")
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if("${source_date}" STREQUAL "")
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt source_date "%s" UTC)
endif()
find_program(VADRUN_ZIP zip REQUIRED)
foreach(script IN ITEMS staged_files zip_again)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/${script}.cmake.in
                   ${PROJECT_BINARY_DIR}/package-text/${script}.cmake @ONLY)
endforeach()
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/package-text/staged_files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/package-text/zip_again.cmake)

set(CPACK_GENERATOR "NSIS64;ZIP")
set(CPACK_PACKAGE_NAME vadrun)
set(CPACK_PACKAGE_VENDOR "The vadrun developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OpenGL scene of a cube and its planar projected shadow")
set(VADRUN_PACKAGE_FILES ${PROJECT_BINARY_DIR}/package/vadrun-${PROJECT_VERSION}-win64)  # .exe and .zip
get_filename_component(CPACK_PACKAGE_FILE_NAME ${VADRUN_PACKAGE_FILES} NAME)
get_filename_component(CPACK_PACKAGE_DIRECTORY ${VADRUN_PACKAGE_FILES} DIRECTORY)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# Program Files\vadrun, a Start-menu shortcut "Vadrun" (which takes the
# exe's icon) and the Add/Remove Programs entry, keyed "vadrun".
set(CPACK_PACKAGE_INSTALL_DIRECTORY vadrun)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY vadrun)
set(CPACK_PACKAGE_EXECUTABLES vadrun Vadrun)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)  # the shortcut's exe is beside the uninstaller, not in bin
# The name a person reads, in the installer and in Add/Remove Programs, is
# the window's and the shortcut's; files and folders keep the lower case.
set(CPACK_NSIS_PACKAGE_NAME Vadrun)
set(CPACK_NSIS_DISPLAY_NAME Vadrun)
set(CPACK_NSIS_INSTALLED_ICON_NAME vadrun.exe)
# The installer and its uninstaller show the program's icon, which
# app/win32/adapter.cmake makes in the app folder's build.
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/app/win32/vadrun.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/app/win32/vadrun.ico)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# CPack's NSIS64 still makes a 32-bit installer, which a 64-bit-only Wine
# (and Windows without its 32-bit layer) cannot start; nsis ships the
# amd64-unicode stubs.
# packaging/windows/installer.nsh adds the installer's own steps.
set(CPACK_NSIS_DEFINES "Target amd64-unicode
!include '${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsh'")
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "!insertmacro VadrunRemoveEarlierInstall")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!insertmacro VadrunRegisterInstall")
# The installer keeps its folder in Software\VENDOR\vadrun; CPack's
# uninstaller removes that key but leaves VENDOR, empty. Removing the key
# first lets the vendor's go with it, when no other program of ours has one.
set(vendor_key "Software\\\\${CPACK_PACKAGE_VENDOR}")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro VadrunStopIfRunning
DeleteRegKey SHCTX '${vendor_key}\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}'
DeleteRegKey /ifempty SHCTX '${vendor_key}'")
include(CPack)
