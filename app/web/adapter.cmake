# The page's adapter: the canvas for the window, WebGL 1 through the layer of
# webgl/ for the context, and the browser's loop; built by Emscripten with
# the hand-written index.html into one folder of static files.
set(web_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(toolkit PRIVATE ${web_dir}/toolkit_web.cpp)
target_link_libraries(toolkit PRIVATE gl_layer)

set(page_dir ${PROJECT_BINARY_DIR}/page CACHE INTERNAL "The page's folder")

# Hand-written index.html, so emcc writes only the .js and the .wasm: no
# file system, stdio or command line, a fixed heap, and WebGL 1 alone.
set_target_properties(vadrun PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(vadrun PRIVATE
    -sENVIRONMENT=web -sFILESYSTEM=0 -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=0 -sINITIAL_MEMORY=1MB
    -sTOTAL_STACK=64KB -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sINCOMING_MODULE_JS_API=[]
    -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0)

# The page's favicon is the committed desktop icon, copied at build time.
add_custom_command(TARGET vadrun POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_dir}/index.html
            ${PROJECT_SOURCE_DIR}/desktop/icons/vadrun-64.png ${page_dir}
    VERBATIM)
