# Cross-building the Windows programs on Linux with MinGW-w64 (Debian:
# g++-mingw-w64-x86-64-posix), for example:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DKIRSAL_BUILD_TESTS=OFF -DKIRSAL_BUILD_GUI=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KIRSAL_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triplet of the MinGW-w64 tools")
# The posix thread model gives std::thread and std::mutex.
find_program(CMAKE_C_COMPILER NAMES ${KIRSAL_MINGW_PREFIX}-gcc-posix ${KIRSAL_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KIRSAL_MINGW_PREFIX}-g++-posix ${KIRSAL_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KIRSAL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KIRSAL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their runtime, so a bare kirsal-cli.exe runs anywhere
# (and under Wine without the MinGW DLLs beside it).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs built for Windows run under Wine when it is there.
find_program(KIRSAL_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(KIRSAL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KIRSAL_WINE})
endif()
