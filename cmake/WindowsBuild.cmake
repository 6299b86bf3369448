# The Windows executables and their tests. The content (the packed archive, the overlay's files and
# the test fixtures) is made by the content generators of a build for the machine that builds:
# they are programs of that machine, so a cross build takes them from that build's folder.
set(DEMO_HOST_BUILD_DIR "" CACHE PATH "A build folder of this project for the building machine, holding the packed archive")
if(NOT DEMO_HOST_BUILD_DIR)
    message(FATAL_ERROR "Set DEMO_HOST_BUILD_DIR to a finished build for the building machine (scripts/build-windows.sh does)")
endif()
set(DEMO_ARCHIVE ${DEMO_HOST_BUILD_DIR}/orvane-alpha.zip)
