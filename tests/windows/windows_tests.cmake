# The tests of the Windows build: the shared test sources that do not depend on the OpenGL backend,
# run against the Direct3D 11 backend and the Win32 platform, plus tests of the Windows pieces
# themselves. Cross-built, they run under Wine (the toolchain file sets it as the emulator).
enable_testing()

find_package(GTest CONFIG QUIET)
if(NOT TARGET GTest::gtest)
    # Debian's googletest package ships the sources; they are built here for the target.
    set(DEMO_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources, built when no installed GoogleTest is found")
    set(INSTALL_GTEST OFF)
    set(BUILD_GMOCK ON)
    add_subdirectory(${DEMO_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(library gtest gtest_main gmock)
        if(NOT TARGET GTest::${library})
            add_library(GTest::${library} ALIAS ${library})
        endif()
    endforeach()
endif()

set(DEMO_TESTS_DIR ${CMAKE_SOURCE_DIR}/tests)
set(DEMO_WINDOWS_TEST_ENVIRONMENT
    "DEMO_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "DEMO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "DEMO_MP3_FIXTURE_DIR=${DEMO_HOST_BUILD_DIR}/test-fixtures/mp3")
set(DEMO_WINDOWS_TEST_FIXTURES)
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    # A Wine prefix of the build's own, made once before any test (making it takes about 20 s).
    # Wine's installers of .NET and Gecko are not wanted: nothing here uses them.
    list(APPEND DEMO_WINDOWS_TEST_ENVIRONMENT
        "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")
    add_test(NAME WinePrefix.IsReady COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
    set_tests_properties(WinePrefix.IsReady PROPERTIES
        ENVIRONMENT "${DEMO_WINDOWS_TEST_ENVIRONMENT}" FIXTURES_SETUP wine_prefix TIMEOUT 300)
    set(DEMO_WINDOWS_TEST_FIXTURES wine_prefix)
endif()

# demo_add_windows_test(<name> SOURCES <files...> [LIBS <libs...>] [NOT_UNDER_WINE <test patterns...>])
# One test program, registered as one test (each start of a program under Wine costs time).
# NOT_UNDER_WINE names the tests that meet a known limit of Wine and are left out when running there.
function(demo_add_windows_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;NOT_UNDER_WINE" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/source/app/build_switches.cpp
                           ${DEMO_TESTS_DIR}/support/message_capture.cpp)
    target_compile_definitions(${name} PRIVATE DEMO_SWITCHES_OFF)
    target_compile_options(${name} PRIVATE ${DEMO_WARNINGS})
    target_include_directories(${name} PRIVATE ${DEMO_TESTS_DIR})
    target_link_libraries(${name} PRIVATE demo_core ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    set(filter)
    if(CMAKE_CROSSCOMPILING AND ARG_NOT_UNDER_WINE)
        list(JOIN ARG_NOT_UNDER_WINE ":" excluded)
        set(filter --gtest_filter=-${excluded})
    endif()
    add_test(NAME ${name} COMMAND ${name} ${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${DEMO_WINDOWS_TEST_ENVIRONMENT}" FIXTURES_REQUIRED "${DEMO_WINDOWS_TEST_FIXTURES}" TIMEOUT 900)
endfunction()

find_package(ZLIB REQUIRED)
add_library(windows_zip_pack STATIC ${DEMO_TESTS_DIR}/windows/zlib_zip_builder.cpp
                                    ${DEMO_TESTS_DIR}/support/zip_container.cpp
                                    ${CMAKE_SOURCE_DIR}/tools/pack/zip_tree.cpp)
target_include_directories(windows_zip_pack PUBLIC ${CMAKE_SOURCE_DIR}/tools/pack ${DEMO_TESTS_DIR})
target_compile_options(windows_zip_pack PRIVATE ${DEMO_WARNINGS})
target_link_libraries(windows_zip_pack PUBLIC ZLIB::ZLIB)

add_library(windows_audio_fixtures STATIC ${DEMO_TESTS_DIR}/audio/test_signal.cpp
                                          ${DEMO_TESTS_DIR}/audio/fixture_catalogue.cpp
                                          ${DEMO_TESTS_DIR}/windows/mp3_fixture_files.cpp)
target_include_directories(windows_audio_fixtures PUBLIC ${DEMO_TESTS_DIR}/audio)
target_compile_options(windows_audio_fixtures PRIVATE ${DEMO_WARNINGS})

set(gpu ${DEMO_TESTS_DIR}/gpu)
include(${DEMO_TESTS_DIR}/device_suites.cmake)
demo_add_windows_test(gpu_tests SOURCES ${DEMO_DEVICE_SUITE_GPU_TESTS}
    # Wine 8's HLSL compiler (vkd3d-shader 1.6) does not yet compile SampleLevel.
    NOT_UNDER_WINE Sampling.UploadedNonPowerOfTwoTextureGetsItsMips)

# The block decoders that every backend shares, built by this toolchain: the per-mode BC7 decoder
# against the plain one, and the decode of many levels on the Windows threads.
demo_add_windows_test(block_decode_cpu_tests SOURCES
    ${gpu}/bc7_decode_test.cpp
    ${gpu}/bc7_reference_decoder.cpp
    ${gpu}/block_decode_queue_test.cpp
    ${DEMO_TESTS_DIR}/support/failing_allocations.cpp)

# The rules every backend applies to descriptions, shared with the OpenGL backend.
demo_add_windows_test(description_rules_tests SOURCES ${gpu}/description_rules_test.cpp)

# The platform's own HLSL compiler and a swap chain on a Win32 window.
demo_add_windows_test(d3d11_tests SOURCES
    ${DEMO_TESTS_DIR}/windows/d3d11_compiler_test.cpp
    ${DEMO_TESTS_DIR}/windows/d3d11_window_swap_chain_test.cpp)

# The archive: mounted from the executable's RT_RCDATA resource 129, which this test program
# carries like the demo.
demo_add_windows_test(archive_tests
    SOURCES ${DEMO_TESTS_DIR}/archive/archive_test.cpp ${DEMO_TESTS_DIR}/archive/embedded_archive_test.cpp
            $<TARGET_OBJECTS:demo_resources>
    LIBS windows_zip_pack)
target_compile_definitions(archive_tests PRIVATE DEMO_EXECUTABLE_SUFFIX=".exe")

set(assets ${DEMO_TESTS_DIR}/assets)
demo_add_windows_test(asset_reader_tests SOURCES
    ${assets}/formatted_extraction_test.cpp
    ${assets}/model_text_test.cpp
    ${assets}/targa_reader_test.cpp
    ${assets}/dds_reader_test.cpp)
demo_add_windows_test(asset_gpu_tests
    SOURCES ${DEMO_DEVICE_SUITE_ASSET_TESTS}
    LIBS windows_zip_pack
    # Their test shaders use SampleLevel and unsigned literals, which Wine 8's HLSL compiler
    # (vkd3d-shader 1.6) does not compile yet.
    NOT_UNDER_WINE TextureTest.GeneratesEveryLevelOfANonPowerOfTwoImage
                   */DdsCubeLoad.MakesACubeViewWithAllItsLevelsFromABc7Cube/*)

# The offline audio device: exact samples at exact positions, and the demo clock over it.
set(audio ${DEMO_TESTS_DIR}/audio)
demo_add_windows_test(audio_tests
    SOURCES ${audio}/audio_visual_sync_test.cpp ${audio}/mp3_decoder_test.cpp ${audio}/stream_layer_test.cpp
            ${audio}/stream_layer_threads_test.cpp ${audio}/audible_clock_test.cpp
    LIBS windows_audio_fixtures windows_zip_pack)

# The demo clock against the music heard on waveOut, over a minute (a measurement, not a test):
# bench/audio/audible_offset.cpp, run under Wine by hand.
add_executable(audible_offset ${CMAKE_SOURCE_DIR}/bench/audio/audible_offset.cpp
                              ${CMAKE_SOURCE_DIR}/source/app/build_switches.cpp)
target_compile_definitions(audible_offset PRIVATE DEMO_SWITCHES_OFF)
target_compile_options(audible_offset PRIVATE ${DEMO_WARNINGS})
target_link_libraries(audible_offset PRIVATE demo_core windows_audio_fixtures windows_zip_pack)

# The waveOut device itself, with its calls refused on purpose.
demo_add_windows_test(waveout_audio_tests
    SOURCES ${DEMO_TESTS_DIR}/windows/waveout_device_test.cpp
    LIBS windows_audio_fixtures)
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    # Wine plays waveOut through ALSA; its "null" device gives a real-time output on a machine
    # without a sound card. ALSA finds it in the home folder's configuration.
    set(DEMO_WINE_AUDIO_HOME ${CMAKE_BINARY_DIR}/wine-null-audio-home)
    file(WRITE ${DEMO_WINE_AUDIO_HOME}/.asoundrc "pcm.!default {\n    type null\n}\n")
    set_property(TEST waveout_audio_tests APPEND PROPERTY ENVIRONMENT "HOME=${DEMO_WINE_AUDIO_HOME}")
endif()

# The Win32 platform layer, its dialog template among this program's resources.
demo_add_windows_test(win32_platform_tests
    SOURCES ${DEMO_TESTS_DIR}/windows/win32_platform_test.cpp $<TARGET_OBJECTS:demo_resources>)

# The demo's renderers on Direct3D 11, and the shipped content drawn with them.
set(render ${DEMO_TESTS_DIR}/render)
demo_add_windows_test(render_tests
    SOURCES ${DEMO_DEVICE_SUITE_RENDER_TESTS}
    LIBS windows_zip_pack
    # Wine's HLSL compiler words its messages without the word "error" that these tests look for
    # (Direct3D's own compiler writes "error X3004: ...").
    NOT_UNDER_WINE LightShaderTest.CompileErrorsThrowWithTheCompilersTextOnTheDebugOutput
                   SkyboxRendererTest.ShaderFailuresThrowTheirStepsText)
add_library(windows_shipped_scene STATIC ${CMAKE_SOURCE_DIR}/tools/gpu_sample/shipped_scene.cpp)
target_include_directories(windows_shipped_scene PUBLIC ${CMAKE_SOURCE_DIR}/tools/gpu_sample)
target_compile_options(windows_shipped_scene PRIVATE ${DEMO_WARNINGS})
target_link_libraries(windows_shipped_scene PUBLIC demo_core)
demo_add_windows_test(shipped_content_tests SOURCES ${render}/shipped_content_test.cpp LIBS windows_shipped_scene)

# demo-debug's live authoring on Direct3D 11 and the Win32 change notifications.
demo_add_windows_test(live_authoring_tests SOURCES ${DEMO_TESTS_DIR}/app/live_authoring_test.cpp)
target_compile_definitions(live_authoring_tests PRIVATE LIVE_AUTHORING_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    # The music is loaded again too: it needs the sound output that ALSA's null device gives Wine.
    set_property(TEST live_authoring_tests APPEND PROPERTY ENVIRONMENT "HOME=${DEMO_WINE_AUDIO_HOME}")
endif()

# demo.exe end to end under Wine, each case on an X server of its own: "Die", Escape during the
# run, and the whole minute with photographs of the screen.
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    foreach(case die escape minute)
        add_test(NAME DemoExe.EndToEnd.${case}
                 COMMAND ${DEMO_TESTS_DIR}/app/end_to_end/own_display.sh 1280x720
                         ${DEMO_TESTS_DIR}/windows/demo_end_to_end.sh ${CMAKE_BINARY_DIR} ${case})
        set_tests_properties(DemoExe.EndToEnd.${case} PROPERTIES
            ENVIRONMENT "${DEMO_WINDOWS_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix TIMEOUT 300
            # Alone, so that the photographs follow the demo's clock closely.
            RUN_SERIAL TRUE)
    endforeach()
    # The real minute in real time: `ctest -LE slow` leaves it out of a quick run.
    set_tests_properties(DemoExe.EndToEnd.minute PROPERTIES LABELS slow)
endif()

# The same frames from both builds at the same demo times, compared picture by picture.
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    add_executable(demo_snapshots ${DEMO_TESTS_DIR}/windows/demo_snapshots.cpp
                   ${CMAKE_SOURCE_DIR}/tools/capture/headless_demo.cpp ${CMAKE_SOURCE_DIR}/tools/capture/frame_timing.cpp
                   ${CMAKE_SOURCE_DIR}/source/app/build_switches.cpp $<TARGET_OBJECTS:demo_resources>)
    target_include_directories(demo_snapshots PRIVATE ${CMAKE_SOURCE_DIR}/tools/capture)
    target_compile_definitions(demo_snapshots PRIVATE DEMO_SWITCHES_OFF)
    target_compile_options(demo_snapshots PRIVATE ${DEMO_WARNINGS})
    target_link_libraries(demo_snapshots PRIVATE demo_core ZLIB::ZLIB)
    add_test(NAME DemoExe.FramesMatchTheLinuxBuild
             COMMAND ${DEMO_TESTS_DIR}/windows/compare_with_linux.sh ${CMAKE_BINARY_DIR} ${DEMO_HOST_BUILD_DIR})
    set_tests_properties(DemoExe.FramesMatchTheLinuxBuild PROPERTIES
        ENVIRONMENT "${DEMO_WINDOWS_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix TIMEOUT 900)
    # Each shader's compile switches and include handler, as Wine's trace of the compiler shows them.
    add_test(NAME DemoExe.ShadersCompileWithTheirOwnSwitches
             COMMAND ${DEMO_TESTS_DIR}/windows/compile_switches.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(DemoExe.ShadersCompileWithTheirOwnSwitches PROPERTIES
        ENVIRONMENT "${DEMO_WINDOWS_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix TIMEOUT 300)
    # Presents copy or resolve the back buffer only where read-back asks, as Wine's trace of the
    # Direct3D 11 calls shows them.
    add_test(NAME D3d11.PresentsCopyNothingUnlessReadBackAsks
             COMMAND ${DEMO_TESTS_DIR}/windows/present_copies.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(D3d11.PresentsCopyNothingUnlessReadBackAsks PROPERTIES
        ENVIRONMENT "${DEMO_WINDOWS_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix TIMEOUT 300)
endif()
