# The builds that are packaged for viewers (Windows and the browser) name no folder of the machine
# that built them: file names that reach the executables and the module (__FILE__ in the libraries'
# messages, debug information) are written relative to the sources and to the build folder, so two
# builds of one commit in different folders give the same bytes.
include_guard(GLOBAL)

if(WIN32 OR EMSCRIPTEN)
    # The build folder may lie inside the sources (build/windows): GCC takes the last mapping that
    # matches and clang the longest, so with the build folder's last both pick it.
    add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=" "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/")
endif()
