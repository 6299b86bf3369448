# Cross-compiles the Windows executables with mingw-w64 (Debian's g++-mingw-w64-x86-64-posix).
# The posix thread model gives std::thread and std::mutex; everything is linked statically so the
# executables need no compiler DLLs. Programs built for the target run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DEMO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DEMO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DEMO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DEMO_MINGW_PREFIX}-windres)
set(CMAKE_ASM_COMPILER ${DEMO_MINGW_PREFIX}-gcc-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${DEMO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and helper programs of the build run through Wine.
find_program(DEMO_WINE NAMES wine wine64)
if(DEMO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DEMO_WINE})
endif()
