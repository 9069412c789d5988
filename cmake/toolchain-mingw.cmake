# SPDX-License-Identifier: Apache-2.0
# Cross build for Windows with mingw-w64, tests run under wine: the part that the two toolchain files share.
# Each sets CMAKE_SYSTEM_PROCESSOR, ZAV_MINGW_TRIPLE and ZAV_WINE_RUN_OPTIONS (wine-run.sh's options) first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model gives std::thread and std::mutex with GCC 12.
set(CMAKE_C_COMPILER ${ZAV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZAV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZAV_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZAV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${ZAV_WINE_RUN_OPTIONS})
