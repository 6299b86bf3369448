# The libraries of the Windows build. Direct3D 11, DXGI, the HLSL compiler, Win32 and waveOut come
# with the platform (mingw-w64 ships their headers and import libraries). PhysicsFS and libmpg123
# are built from their pinned upstream sources (cmake/PhysfsAndMpg123.cmake).
include(PhysfsAndMpg123)
# The static library is used without DLL import declarations.
target_compile_definitions(deps::physfs INTERFACE PHYSFS_STATIC)

find_package(Threads REQUIRED)

# One self-contained file per executable: the C and C++ runtimes and winpthreads linked in.
if(MINGW)
    add_link_options(-static -static-libgcc -static-libstdc++)
endif()
