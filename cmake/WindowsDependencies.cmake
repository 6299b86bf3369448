# The libraries of the Windows build. Direct3D 11, DXGI, the HLSL compiler, Win32 and waveOut come
# with the platform (mingw-w64 ships their headers and import libraries). PhysicsFS and libmpg123
# are built here from their pinned upstream sources (cmake/PinnedSources.cmake).
include(PinnedSources)

# Third-party code keeps its own warning settings and never takes part in -Werror.
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
set(BUILD_SHARED_LIBS OFF)

set(PHYSFS_BUILD_SHARED OFF)
set(PHYSFS_BUILD_STATIC ON)
set(PHYSFS_BUILD_TEST OFF)
set(PHYSFS_BUILD_DOCS OFF)
set(PHYSFS_DISABLE_INSTALL ON)
demo_fetch_pinned(physfs
    ARCHIVE physfs-3.2.0.tar.gz
    SHA256 9b2b18cc14b0879df045cc9a2828d0ad3ece588ca1e7121e2b65986dec845ecb
    REPOSITORY https://github.com/icculus/physfs.git
    COMMIT eb3383b532c5f74bfeb42ec306ba2cf80eed988c)
add_library(deps::physfs INTERFACE IMPORTED)
# The static library is used without DLL import declarations.
target_compile_definitions(deps::physfs INTERFACE PHYSFS_STATIC)
target_include_directories(deps::physfs SYSTEM INTERFACE ${physfs_SOURCE_DIR}/src)
target_link_libraries(deps::physfs INTERFACE physfs-static)

set(BUILD_PROGRAMS OFF)
set(BUILD_LIBOUT123 OFF)
demo_fetch_pinned(mpg123
    ARCHIVE mpg123-1.33.6.tar.gz
    SHA256 ed442d37fc2b42324e86bb669377e37e4f7032a5b1ee0118ea69f125dbff13ae
    REPOSITORY https://github.com/madebr/mpg123.git
    COMMIT b18fd7c648aad2420cd49bbb948c91d53b4164b3
    SOURCE_SUBDIR ports/cmake)
add_library(deps::mpg123 INTERFACE IMPORTED)
target_include_directories(deps::mpg123 SYSTEM INTERFACE ${mpg123_SOURCE_DIR}/src/include)
target_link_libraries(deps::mpg123 INTERFACE libmpg123)

find_package(Threads REQUIRED)

# One self-contained file per executable: the C and C++ runtimes and winpthreads linked in.
if(MINGW)
    add_link_options(-static -static-libgcc -static-libstdc++)
endif()
