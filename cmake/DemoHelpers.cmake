include_guard(GLOBAL)

# demo_add_test(<name> SOURCES <files...> [LIBS <libs...>] [WORKING_DIRECTORY <dir>] [OWN_DISPLAY])
# One GoogleTest executable per test area; every test is registered with CTest. OWN_DISPLAY runs each
# test (and the listing of the tests) on an X server of its own, so that tests of windows and
# displays run the same under the test command and under plain ctest on a machine without one.
function(demo_add_test name)
    cmake_parse_arguments(ARG "OWN_DISPLAY" "WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/source/app/build_switches.cpp
                           ${CMAKE_SOURCE_DIR}/tests/support/message_capture.cpp)
    target_compile_definitions(${name} PRIVATE DEMO_SWITCHES_OFF)
    target_compile_options(${name} PRIVATE ${DEMO_WARNINGS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE demo_core ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    set(workdir ${CMAKE_BINARY_DIR})
    if(ARG_WORKING_DIRECTORY)
        set(workdir ${ARG_WORKING_DIRECTORY})
    endif()
    if(ARG_OWN_DISPLAY)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
                              "${CMAKE_SOURCE_DIR}/tests/app/end_to_end/own_display.sh;1920x1080")
    endif()
    include(GoogleTest)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${workdir} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "DEMO_BUILD_DIR=${CMAKE_BINARY_DIR};DEMO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# demo_add_bench(<name> SOURCES <files...> [LIBS <libs...>])
function(demo_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/source/app/build_switches.cpp)
    target_compile_definitions(${name} PRIVATE DEMO_SWITCHES_OFF)
    target_compile_options(${name} PRIVATE ${DEMO_WARNINGS})
    target_link_libraries(${name} PRIVATE demo_core ${ARG_LIBS} benchmark::benchmark)
endfunction()

# demo_add_content(TARGET <generator target> OUTPUTS <files under build/dat...>)
# A content generator declares the target that runs it and the files it writes into build/dat.
# The archive, packed in another directory, waits for the generator target: Makefiles know how to
# make a file only in the directory whose command writes it, so a file dependency alone would fail
# there with "No rule to make target". The files are dependencies as well, so that a generated
# file gone missing stops the build by its name instead of leaving it out of the archive.
function(demo_add_content)
    cmake_parse_arguments(ARG "" "TARGET" "OUTPUTS" ${ARGN})
    if(NOT ARG_TARGET OR NOT ARG_OUTPUTS)
        message(FATAL_ERROR "demo_add_content: name the generator's TARGET and its OUTPUTS")
    endif()
    set_property(GLOBAL APPEND PROPERTY DEMO_CONTENT_TARGETS ${ARG_TARGET})
    set_property(GLOBAL APPEND PROPERTY DEMO_CONTENT_OUTPUTS ${ARG_OUTPUTS})
endfunction()

# demo_add_executables(<entry point> [WIN32] [SOURCES <files...>] [LINK_OPTIONS <options...>])
# The two programs of every platform, from the platform's entry point and the build switches,
# linked with demo_core into the build folder: demo, the release, every diagnostic switch off, and
# demo-debug, the switches chosen by the DEMO_* options.
function(demo_add_executables entry)
    cmake_parse_arguments(ARG "WIN32" "" "SOURCES;LINK_OPTIONS" ${ARGN})
    set(kind "")
    if(ARG_WIN32)
        set(kind WIN32)
    endif()
    foreach(exe demo demo-debug)
        add_executable(${exe} ${kind} ${entry} ${CMAKE_SOURCE_DIR}/source/app/build_switches.cpp ${ARG_SOURCES})
        target_compile_options(${exe} PRIVATE ${DEMO_WARNINGS})
        target_link_libraries(${exe} PRIVATE demo_core)
        target_link_options(${exe} PRIVATE ${ARG_LINK_OPTIONS})
        set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    endforeach()
    target_compile_definitions(demo PRIVATE DEMO_SWITCHES_OFF)
    target_compile_definitions(demo-debug PRIVATE
        DEMO_DEBUG_KEYS=$<BOOL:${DEMO_DEBUG_KEYS}>
        DEMO_SHOW_HUD=$<BOOL:${DEMO_SHOW_HUD}>
        DEMO_WRITE_LOG=$<BOOL:${DEMO_WRITE_LOG}>
        DEMO_OPEN_CONSOLE=$<BOOL:${DEMO_OPEN_CONSOLE}>)
endfunction()
