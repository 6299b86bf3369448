# The libraries of the browser build. WebGL 2, Web Audio and the page come with the browser
# (Emscripten's JavaScript libraries reach them). PhysicsFS, libmpg123, glslang (with its HLSL front
# end) and SPIRV-Cross (GLSL back end only) are compiled to WebAssembly from their pinned upstream
# sources (PhysicsFS and libmpg123 in cmake/PhysfsAndMpg123.cmake, shared with Windows). They are
# built once per build folder: FetchContent unpacks them into _deps/ at the first configure and
# Ninja rebuilds nothing of them afterwards.
include(PinnedSources)

# C++ exceptions are caught in the page as on the desktop: the archive reader's and the shader
# compilers' runtime errors reach the start-up's handler, which shows them in a message box, instead
# of aborting the module. Every C++ file of the module, the libraries' included, is compiled with
# Emscripten's exception support, so that the frames a throw passes through run their destructors.
# It is the JavaScript-based kind: the WebAssembly exception instructions are not supported by
# Asyncify in this Emscripten (its optimizer stops on them).
string(APPEND CMAKE_CXX_FLAGS " -fexceptions")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fexceptions")

# Third-party code keeps its own warning settings and never takes part in -Werror: our warnings are
# set on our own targets only, and the libraries' headers are included as system headers.

# PhysicsFS inflates ZIP entries with its own copy of miniz, so Emscripten's zlib port is not needed.
# mpg123 measures off_t with a test program, which under Emscripten reports a width of 9 bytes; the
# C library's off_t is 64 bits wide, which the library checks again when it compiles.
set(HAVE_MPG123_SIZEOF_OFF_T TRUE CACHE INTERNAL "")
set(MPG123_SIZEOF_OFF_T 8 CACHE INTERNAL "")
include(PhysfsAndMpg123)

# glslang without SPIRV-Tools (its optimizer is not among the pinned sources), without its programs
# and tests, and without the external folder that only feeds those.
set(ENABLE_OPT OFF)
set(ENABLE_HLSL ON)
set(ENABLE_GLSLANG_BINARIES OFF)
set(ENABLE_GLSLANG_JS OFF)
set(ENABLE_SPVREMAPPER OFF)
set(ENABLE_CTEST OFF)
set(BUILD_TESTING OFF)
set(BUILD_EXTERNAL OFF)
set(SKIP_GLSLANG_INSTALL ON)
demo_fetch_pinned(glslang
    ARCHIVE glslang-12.0.0.tar.gz
    SHA256 15b0c835d9afbd5d4e452078fc23035a07b0e2839785658a2ad43d80eb3dac34
    REPOSITORY https://github.com/KhronosGroup/glslang.git
    COMMIT ca8d07d0bc1c6390b83915700439fa7719de6a2a)
# glslang builds its default resource limits only together with its programs; the library is the
# same two files of its source.
add_library(glslang-default-resource-limits STATIC
    ${glslang_SOURCE_DIR}/StandAlone/ResourceLimits.cpp
    ${glslang_SOURCE_DIR}/StandAlone/resource_limits_c.cpp)
target_include_directories(glslang-default-resource-limits PUBLIC ${glslang_SOURCE_DIR})

set(SPIRV_CROSS_SHARED OFF)
set(SPIRV_CROSS_STATIC ON)
set(SPIRV_CROSS_CLI OFF)
set(SPIRV_CROSS_ENABLE_TESTS OFF)
set(SPIRV_CROSS_ENABLE_GLSL ON)
set(SPIRV_CROSS_ENABLE_HLSL OFF)
set(SPIRV_CROSS_ENABLE_MSL OFF)
set(SPIRV_CROSS_ENABLE_CPP OFF)
set(SPIRV_CROSS_ENABLE_REFLECT OFF)
set(SPIRV_CROSS_ENABLE_C_API OFF)
set(SPIRV_CROSS_ENABLE_UTIL OFF)
set(SPIRV_CROSS_SKIP_INSTALL ON)
demo_fetch_pinned(spirv_cross
    ARCHIVE SPIRV-Cross-sdk-1.3.239.0.tar.gz
    SHA256 ad12e3877e697ce69a18ba32efc7c1b6ba34624a5b517dda2d344a028ce1c9a6
    REPOSITORY https://github.com/KhronosGroup/SPIRV-Cross.git
    COMMIT 4212eef67ed0ca048cb726a6767185504e7695e5)

# The shader compiler includes these libraries as they are installed (<glslang/SPIRV/...>,
# <spirv_cross/...>), while their source trees lay the headers out differently: a folder in the
# build gives the installed names by links into the sources.
set(DEMO_WEB_DEPS_INCLUDE ${CMAKE_BINARY_DIR}/deps-include)
file(MAKE_DIRECTORY ${DEMO_WEB_DEPS_INCLUDE}/glslang)
file(CREATE_LINK ${glslang_SOURCE_DIR}/SPIRV ${DEMO_WEB_DEPS_INCLUDE}/glslang/SPIRV SYMBOLIC)
file(CREATE_LINK ${spirv_cross_SOURCE_DIR} ${DEMO_WEB_DEPS_INCLUDE}/spirv_cross SYMBOLIC)

# The names the native build gets from the installed packages' CMake files.
foreach(name glslang SPIRV HLSL glslang-default-resource-limits)
    set_target_properties(${name} PROPERTIES SYSTEM ON)
    add_library(glslang::${name} ALIAS ${name})
endforeach()
target_include_directories(glslang SYSTEM INTERFACE ${DEMO_WEB_DEPS_INCLUDE})
foreach(name spirv-cross-core spirv-cross-glsl)
    set_target_properties(${name} PROPERTIES SYSTEM ON)
endforeach()
target_include_directories(spirv-cross-core SYSTEM INTERFACE ${DEMO_WEB_DEPS_INCLUDE})
