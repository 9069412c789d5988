# SPDX-License-Identifier: Apache-2.0
# Windows build: the C++ runtime is linked as DLLs (libstdc++, libgcc, winpthread) so that exceptions
# thrown in one DLL are caught in another; those DLLs are copied beside the executables for wine.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(zav_runtime_dlls)
    # libgcc unwinds with DWARF tables on i686 and with SEH on x86_64, and its DLL is named after that.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(zav_libgcc_dll libgcc_s_seh-1.dll)
    else()
        set(zav_libgcc_dll libgcc_s_dw2-1.dll)
    endif()
    foreach(dll libstdc++-6.dll ${zav_libgcc_dll} libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                        OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
            # libwinpthread lives with the target's libraries rather than the compiler's.
            find_file(dll_path_found ${dll} PATHS /usr/${ZAV_MINGW_TRIPLE}/lib NO_DEFAULT_PATH NO_CACHE)
            set(dll_path "${dll_path_found}")
            unset(dll_path_found)
        endif()
        if(dll_path)
            file(COPY ${dll_path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
            list(APPEND zav_runtime_dlls ${dll_path})
        else()
            message(WARNING "${dll} not found: Windows executables may not start")
        endif()
    endforeach()
endif()
