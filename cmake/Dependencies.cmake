# Every library comes from Debian's packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

# PhysicsFS ships no pkg-config file on Debian.
find_path(PHYSFS_INCLUDE_DIR physfs.h REQUIRED)
find_library(PHYSFS_LIBRARY physfs REQUIRED)
add_library(deps::physfs INTERFACE IMPORTED)
target_include_directories(deps::physfs SYSTEM INTERFACE ${PHYSFS_INCLUDE_DIR})
target_link_libraries(deps::physfs INTERFACE ${PHYSFS_LIBRARY})

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(OPENGL REQUIRED IMPORTED_TARGET gl)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# LAME: MP3 encoding for the music generator and the audio test fixtures.
pkg_check_modules(LAME REQUIRED IMPORTED_TARGET lame)

# HLSL compilation for the graphics layer: glslang (HLSL -> SPIR-V), SPIRV-Tools (legalisation),
# SPIRV-Cross (SPIR-V -> GLSL 450).
find_package(glslang REQUIRED CONFIG)
find_package(SPIRV-Tools-opt REQUIRED CONFIG)
find_package(spirv_cross_core REQUIRED CONFIG)
find_package(spirv_cross_glsl REQUIRED CONFIG)
