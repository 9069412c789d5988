# SPDX-License-Identifier: Apache-2.0
# Cross build for 32-bit Windows with mingw-w64; tests run under wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZAV_MINGW_TRIPLE i686-w64-mingw32)
set(ZAV_WINE_RUN_OPTIONS "")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
