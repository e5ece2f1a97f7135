set(CMAKE_C_COMPILER   ${ZEV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER  ${ZEV_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZEV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Test programs run under Wine, through a launcher that tells a program Wine could not start
# from a failing test; the environment (prefix, debug channels) comes from the tests.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test.sh)
