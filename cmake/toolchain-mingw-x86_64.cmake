# SPDX-License-Identifier: Apache-2.0
# Cross build for 64-bit Windows with mingw-w64; tests run under wine (wine64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZAV_MINGW_TRIPLE x86_64-w64-mingw32)
set(ZAV_WINE_RUN_OPTIONS --wine64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
