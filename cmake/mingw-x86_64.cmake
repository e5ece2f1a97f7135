# Cross build for 64-bit Windows with the posix-thread mingw-w64 toolchain.
# This is the build that runs (under Wine) and is tested on this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZEV_MINGW x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
