# The browser build: demo and demo-debug as WebAssembly modules with their JavaScript loaders, the
# page that runs them, and the browser tests. The content (the packed archive, the overlay's files)
# is made by programs that run on the building machine, so it comes from a finished build of this
# project for that machine.
set(DEMO_HOST_BUILD_DIR "" CACHE PATH "A finished build of this project for the building machine, with the packed archive")
if(NOT DEMO_HOST_BUILD_DIR OR NOT EXISTS ${DEMO_HOST_BUILD_DIR}/orvane-alpha.zip)
    message(FATAL_ERROR "DEMO_HOST_BUILD_DIR must name a finished build for the building machine (scripts/build-web.sh makes one)")
endif()
set(DEMO_ARCHIVE ${DEMO_HOST_BUILD_DIR}/orvane-alpha.zip)

# The scene's vector math is written with SSE intrinsics, which Emscripten maps onto WebAssembly's
# 128-bit SIMD instructions when both are enabled.
target_compile_options(demo_core PUBLIC -msimd128 -msse)

# orvane-alpha.zip beside the page is the archive the page fetches for either module.
foreach(item orvane-alpha.zip dat data)
    file(CREATE_LINK ${DEMO_HOST_BUILD_DIR}/${item} ${CMAKE_BINARY_DIR}/${item} SYMBOLIC)
endforeach()

# The demo's main loop blocks as on the desktop; Asyncify lets it wait for the browser (the next
# frame, the dialog) inside that loop. Its unwound call stacks are saved in a buffer that must hold
# the deepest one, from main down to the wait in the swap chain. The archive (about 19 MB, fetched
# by the page beside the module and copied into its memory) and the unpacked content fit in the
# initial memory. The archive's reader needs the program's path in the file system
# (web_program_path.pre.js).
# Only the call paths that reach a wait need Asyncify's instrumentation: from main through the
# start-up (the archive's arrival, the start-up's turns for the page to paint, the dialog, a message
# box) and the frame loop down to the swap chain's present. Everything else is left as it is
# (web_asyncify_remove.json), grouped there as
#   the libraries: the shader compilers, the MP3 decoder, the archive reader (every archiver);
#   the C++ runtime (std::, ABI): nothing of it calls back into a path that waits;
#   the C library's streams, formatting and number parsing;
#   the graphics backend's objects, the shader pipeline and the block decoders (only the swap
#     chain's present waits, so no pattern there may name a swap chain);
#   our own code that never shows a message nor presents: the audio layer, the readers, the
#     renderers' shaders, models, textures and fonts.
# A function wrongly listed there breaks its path at run time, not at link time: the browser tests
# (the dialog, the message boxes of the failures, the whole minute) run every one of them.
set(DEMO_WEB_LINK_OPTIONS
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    -sASYNCIFY_REMOVE=@${CMAKE_SOURCE_DIR}/cmake/web_asyncify_remove.json
    -sMIN_WEBGL_VERSION=2
    -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=128MB
    -sENVIRONMENT=web
    -sEXIT_RUNTIME=1
    -sFORCE_FILESYSTEM=1
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/cmake/web_program_path.pre.js")

# demo.js/.wasm: the release, every diagnostic switch off. demo-debug.js/.wasm: the switches chosen
# by the DEMO_* options. The loaders are named after the targets. Neither carries the archive: the
# page fetches orvane-alpha.zip, one file beside both, while the code compiles.
demo_add_executables(${CMAKE_SOURCE_DIR}/source/platform/web/web_main.cpp LINK_OPTIONS ${DEMO_WEB_LINK_OPTIONS})
set_target_properties(demo demo-debug PROPERTIES
    LINK_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/web_program_path.pre.js;${CMAKE_SOURCE_DIR}/cmake/web_asyncify_remove.json")

# demo-debug reads its overlay's files (the HUD shaders, the font) by relative paths from the working
# directory, as scripts/stage.sh lays them out beside the native executable. In the browser they are
# served beside demo-debug.js as its preload package (demo-debug.data) and unpacked into the
# in-memory file system at the same paths before main starts; the log it writes stays there, where
# the page's FS reaches it.
file(GLOB DEMO_OVERLAY_SHADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/source/HUD/*.vs ${CMAKE_SOURCE_DIR}/source/HUD/*.ps)
file(GLOB DEMO_OVERLAY_FONT CONFIGURE_DEPENDS ${DEMO_HOST_BUILD_DIR}/data/font/*)
# The renderers' shader files as well, which its live authoring compiles and the page's editor
# (?debug) shows and rewrites.
file(GLOB DEMO_RENDER_SHADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/source/render/*.vs ${CMAKE_SOURCE_DIR}/source/render/*.ps)
set(overlay_files "")
foreach(file ${DEMO_RENDER_SHADERS})
    get_filename_component(name ${file} NAME)
    target_link_options(demo-debug PRIVATE "SHELL:--preload-file ${file}@/source/render/${name}")
    list(APPEND overlay_files ${file})
endforeach()
foreach(file ${DEMO_OVERLAY_SHADERS})
    get_filename_component(name ${file} NAME)
    target_link_options(demo-debug PRIVATE "SHELL:--preload-file ${file}@/source/HUD/${name}")
    list(APPEND overlay_files ${file})
endforeach()
foreach(file ${DEMO_OVERLAY_FONT})
    get_filename_component(name ${file} NAME)
    target_link_options(demo-debug PRIVATE "SHELL:--preload-file ${file}@/data/font/${name}")
    list(APPEND overlay_files ${file})
endforeach()
target_link_options(demo-debug PRIVATE -sEXPORTED_RUNTIME_METHODS=FS)
set_property(TARGET demo-debug APPEND PROPERTY LINK_DEPENDS ${overlay_files})

# The page beside the modules: build/web is the folder a web server serves.
set(DEMO_WEB_PAGE_FILES index.html page.css page.js page_checks.js page_downloads.js page_debug_editor.js)
set(page_outputs "")
foreach(file ${DEMO_WEB_PAGE_FILES})
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/${file}
        DEPENDS ${CMAKE_SOURCE_DIR}/web/${file}
        VERBATIM)
    list(APPEND page_outputs ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_target(web_page ALL DEPENDS ${page_outputs})

include(${CMAKE_SOURCE_DIR}/tests/web/web_tests.cmake)
# The graphics suite's test programs as WebAssembly modules, run in headless Chromium.
include(${CMAKE_SOURCE_DIR}/tests/web/suite/wasm_suite.cmake)
