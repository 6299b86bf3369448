# The graphics suite in the browser: the same test sources that run on OpenGL and, under Wine, on
# Direct3D 11, linked as WebAssembly modules and run against WebGL 2 in both browser engines. Each
# module is one CTest test per engine: tests/web/suite/run_suite.js serves this build folder, opens
# suite.html with the module in a fresh browser, echoes the test program's output and ends with its
# exit code.

# GoogleTest from Debian's sources, compiled by Emscripten (the page has no threads).
set(DEMO_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources, built for the browser")
set(INSTALL_GTEST OFF)
set(BUILD_GMOCK ON)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${DEMO_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(DEMO_TESTS_DIR ${CMAKE_SOURCE_DIR}/tests)
set(DEMO_SUITE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DEMO_SUITE_OUTPUT_DIR ${CMAKE_BINARY_DIR}/suite)

# The page every module runs in: a canvas for the WebGL 2 context and the runner's hooks.
add_custom_command(OUTPUT ${DEMO_SUITE_OUTPUT_DIR}/suite.html
    COMMAND ${CMAKE_COMMAND} -E copy ${DEMO_SUITE_DIR}/suite.html ${DEMO_SUITE_OUTPUT_DIR}/suite.html
    DEPENDS ${DEMO_SUITE_DIR}/suite.html
    VERBATIM)
add_custom_target(web_suite_page ALL DEPENDS ${DEMO_SUITE_OUTPUT_DIR}/suite.html)

# The test programs are linked as the demo is, except that Asyncify instruments every path: the
# demo's list of what never waits names the demo's own call paths (the browser tests of the page
# hold it to them), and a test program links a different part of the code, reached from the
# test framework's own calls.
set(DEMO_SUITE_LINK_OPTIONS ${DEMO_WEB_LINK_OPTIONS})
list(FILTER DEMO_SUITE_LINK_OPTIONS EXCLUDE REGEX "^-sASYNCIFY_REMOVE=")

# demo_add_browser_test(<name> SOURCES <files...> [LIBS <libs...>] [FILES <source=path in module>...])
# One test program, linked like the demo (Asyncify for the present's wait on the browser, WebGL 2),
# with a main of its own that tells the page how the run ended. FILES are preloaded into the
# module's file system at the given paths.
function(demo_add_browser_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FILES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/source/app/build_switches.cpp
                           ${DEMO_TESTS_DIR}/support/message_capture.cpp ${DEMO_SUITE_DIR}/suite_main.cpp)
    target_compile_definitions(${name} PRIVATE DEMO_SWITCHES_OFF)
    target_compile_options(${name} PRIVATE ${DEMO_WARNINGS})
    target_include_directories(${name} PRIVATE ${DEMO_TESTS_DIR})
    target_link_libraries(${name} PRIVATE demo_core ${ARG_LIBS} gtest gmock)
    target_link_options(${name} PRIVATE ${DEMO_SUITE_LINK_OPTIONS} -sEXPORTED_RUNTIME_METHODS=FS)
    set(depends ${CMAKE_SOURCE_DIR}/cmake/web_program_path.pre.js)
    foreach(file ${ARG_FILES})
        string(REPLACE "=" ";" pair ${file})
        list(GET pair 0 from)
        list(GET pair 1 to)
        target_link_options(${name} PRIVATE "SHELL:--preload-file ${from}@${to}")
        list(APPEND depends ${from})
    endforeach()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DEMO_SUITE_OUTPUT_DIR}
                          LINK_DEPENDS "${depends}")
    add_dependencies(${name} web_suite_page)
    # In both engines, as the page's tests run (tests/web/web_tests.cmake): Chromium on SwiftShader,
    # Firefox on an X server of its own, on Mesa's llvmpipe.
    add_test(NAME WebSuite.chromium.${name}
             COMMAND ${DEMO_NODE} ${DEMO_SUITE_DIR}/run_suite.js suite/${name}.js)
    add_test(NAME WebSuite.firefox.${name}
             COMMAND ${DEMO_XVFB_RUN} -a -s "-screen 0 1920x1080x24 -noreset"
                     ${DEMO_NODE} ${DEMO_SUITE_DIR}/run_suite.js suite/${name}.js)
    foreach(engine chromium firefox)
        set_tests_properties(WebSuite.${engine}.${name} PROPERTIES TIMEOUT 600 PROCESSORS 2 ENVIRONMENT
            "NODE_PATH=${DEMO_WEB_TEST_MODULES}/node_modules;DEMO_WEB_DIR=${CMAKE_BINARY_DIR};DEMO_CHROMIUM=${DEMO_CHROMIUM};DEMO_FIREFOX=${DEMO_FIREFOX};DEMO_BROWSER=${engine}")
    endforeach()
endfunction()

include(${DEMO_TESTS_DIR}/device_suites.cmake)
demo_add_browser_test(gpu_tests SOURCES ${DEMO_DEVICE_SUITE_GPU_TESTS})

# The archives the tests mount, written with their files stored (no zlib in the browser build).
add_library(web_zip_pack STATIC ${DEMO_SUITE_DIR}/stored_zip_builder.cpp ${DEMO_TESTS_DIR}/support/zip_container.cpp
                                ${CMAKE_SOURCE_DIR}/tools/pack/zip_tree.cpp)
target_include_directories(web_zip_pack PUBLIC ${CMAKE_SOURCE_DIR}/tools/pack ${DEMO_TESTS_DIR})
target_compile_options(web_zip_pack PRIVATE ${DEMO_WARNINGS})

demo_add_browser_test(asset_gpu_tests SOURCES ${DEMO_DEVICE_SUITE_ASSET_TESTS} LIBS web_zip_pack)

# The demo's renderers on WebGL 2.
demo_add_browser_test(render_tests SOURCES ${DEMO_DEVICE_SUITE_RENDER_TESTS} LIBS web_zip_pack)

# The shipped content drawn with the demo's renderers, from the packed archive preloaded into the
# module's file system where the test looks for it (the working directory, /).
add_library(web_shipped_scene STATIC ${CMAKE_SOURCE_DIR}/tools/gpu_sample/shipped_scene.cpp)
target_include_directories(web_shipped_scene PUBLIC ${CMAKE_SOURCE_DIR}/tools/gpu_sample)
target_compile_options(web_shipped_scene PRIVATE ${DEMO_WARNINGS})
target_link_libraries(web_shipped_scene PUBLIC demo_core)
demo_add_browser_test(shipped_content_tests
    SOURCES ${DEMO_TESTS_DIR}/render/shipped_content_test.cpp
    LIBS web_shipped_scene
    FILES ${DEMO_ARCHIVE}=/orvane-alpha.zip)
