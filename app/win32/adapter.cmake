# The Win32 + WGL adapter and the program's resources: its icon, made here
# from the desktop icons, its manifest and its version information.
find_program(VADRUN_ICOTOOL icotool REQUIRED)

set(win32_dir ${CMAKE_CURRENT_LIST_DIR})
set(manifest_file ${win32_dir}/vadrun.exe.manifest)
target_sources(toolkit PRIVATE ${win32_dir}/toolkit_win32.cpp)
target_include_directories(toolkit PRIVATE ${win32_dir})
target_link_libraries(toolkit PRIVATE OpenGL::GL)

# Each size Windows shows has its own picture; 256 stays PNG inside the .ico.
set(icon_file ${CMAKE_CURRENT_BINARY_DIR}/win32/vadrun.ico)
set(icon_sources "")
foreach(size IN ITEMS 16 32 48 64 128)
    list(APPEND icon_sources ${PROJECT_SOURCE_DIR}/desktop/icons/vadrun-${size}.png)
endforeach()
set(icon_large ${PROJECT_SOURCE_DIR}/desktop/icons/vadrun-256.png)
add_custom_command(OUTPUT ${icon_file}
    COMMAND ${VADRUN_ICOTOOL} --create --output=${icon_file} ${icon_sources} --raw=${icon_large}
    DEPENDS ${icon_sources} ${icon_large}
    COMMENT "Making vadrun.ico from the desktop icons"
    VERBATIM)

set(resource_script ${CMAKE_CURRENT_BINARY_DIR}/win32/vadrun.rc)
configure_file(${win32_dir}/vadrun.rc.in ${resource_script} @ONLY)
add_library(resources OBJECT ${resource_script} ${icon_file})
target_include_directories(resources PRIVATE ${win32_dir})
set_source_files_properties(${resource_script} PROPERTIES OBJECT_DEPENDS "${icon_file};${manifest_file}")

target_link_libraries(vadrun PRIVATE resources)
# No MinGW DLL beside the exe: only Windows' own are imported.
target_link_options(vadrun PRIVATE -static)
