# The page's adapter: the canvas for the window, WebGL 1 through the layer of
# webgl/ for the context, and the browser's loop; built by Emscripten with
# the hand-written index.html, vadrun.css and page.js into one folder of
# static files.
set(web_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(toolkit PRIVATE ${web_dir}/toolkit_web.cpp)
target_link_libraries(toolkit PRIVATE gl_layer)

set(page_dir ${PROJECT_BINARY_DIR}/page CACHE INTERNAL "The page's folder")

# Hand-written index.html, so emcc writes only the .js, with the .wasm in it:
# a page opened from disk may not fetch a file beside it. No file system,
# stdio or command line, a fixed heap, WebGL 1 alone and no extension; of
# page.js's Module, only onAbort is read.
set_target_properties(vadrun PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(vadrun PRIVATE
    -sENVIRONMENT=web -sFILESYSTEM=0 -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=0 -sINITIAL_MEMORY=1MB
    -sTOTAL_STACK=64KB -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sINCOMING_MODULE_JS_API=[onAbort]
    -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0 -sSINGLE_FILE=1
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0)

# The page's own files are copied as they are, each again whenever it
# changes; its favicon is the committed desktop icon.
foreach(file index.html vadrun.css page.js)
    configure_file(${web_dir}/${file} ${page_dir}/${file} COPYONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/desktop/icons/vadrun-64.png ${page_dir}/vadrun-64.png COPYONLY)
