# PhysicsFS and libmpg123 for the builds whose platform has no package of them (Windows, the
# browser), compiled from their upstream sources pinned here, once for both: a version bump is made
# in this file alone. A build that needs more of them sets it before including this file
# (WebDependencies.cmake: mpg123's off_t) or adds it to the targets afterwards
# (WindowsDependencies.cmake: PhysicsFS's static declarations).
include_guard(GLOBAL)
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
