# The Windows executables and their tests. The content (the packed archive, the overlay's files and
# the MP3 test fixtures) is made by programs that run on the building machine, so it comes from a
# finished build of this project for that machine.
set(DEMO_HOST_BUILD_DIR "" CACHE PATH "A finished build of this project for the building machine, with the packed archive")
if(NOT DEMO_HOST_BUILD_DIR OR NOT EXISTS ${DEMO_HOST_BUILD_DIR}/orvane-alpha.zip)
    message(FATAL_ERROR "DEMO_HOST_BUILD_DIR must name a finished build for the building machine (scripts/build-windows.sh makes one)")
endif()
set(DEMO_ARCHIVE ${DEMO_HOST_BUILD_DIR}/orvane-alpha.zip)

# The demo and the tests find the content beside the executables, as in the host build.
foreach(item orvane-alpha.zip dat data)
    file(CREATE_LINK ${DEMO_HOST_BUILD_DIR}/${item} ${CMAKE_BINARY_DIR}/${item} SYMBOLIC)
endforeach()

enable_language(RC)
# The archive as resource RT_RCDATA 129 (and the dialog), compiled from a resource script.
configure_file(${CMAKE_SOURCE_DIR}/source/platform/win32/demo_resources.rc.in ${CMAKE_BINARY_DIR}/demo_resources.rc @ONLY)
add_library(demo_resources OBJECT ${CMAKE_BINARY_DIR}/demo_resources.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/demo_resources.rc PROPERTIES OBJECT_DEPENDS ${DEMO_ARCHIVE})

# demo.exe: the release, every diagnostic switch off. demo-debug.exe: the switches chosen by the
# DEMO_* options. Each is one self-contained file: static runtimes, the content as a resource.
demo_add_executables(${CMAKE_SOURCE_DIR}/source/platform/win32/win_main.cpp WIN32
                     SOURCES $<TARGET_OBJECTS:demo_resources> LINK_OPTIONS -municode)

include(${CMAKE_SOURCE_DIR}/tests/windows/windows_tests.cmake)
add_dependencies(archive_tests demo demo-debug)

# The measurements that need no Google Benchmark (the allocations of the demo's frames).
add_subdirectory(${CMAKE_SOURCE_DIR}/bench ${CMAKE_BINARY_DIR}/bench)
