# SPDX-License-Identifier: Apache-2.0
# The Windows builds' import libraries for other toolchains: a .def file of each DLL's C functions (made from
# its list in abi/) and, with llvm-dlltool, an MSVC import library (ZAVUtilLib.lib, QRXHost.lib) that Visual
# Studio's link.exe and lld-link take. They cover the C interface only: the C++ classes are for mingw-w64 g++.
if(NOT WIN32)
    return()
endif()
find_program(ZAV_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool
             DOC "llvm-dlltool, which makes MSVC import libraries (Debian package llvm-14)")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(zav_dlltool_machine i386:x86-64)
else()
    set(zav_dlltool_machine i386)
endif()
foreach(zav_dll ZAVUtilLib QRXHost)
    file(STRINGS ${PROJECT_SOURCE_DIR}/abi/${zav_dll}.exports zav_exports REGEX "^[^#]")
    list(JOIN zav_exports "\n    " zav_export_lines)
    set(zav_def ${PROJECT_BINARY_DIR}/lib/${zav_dll}.def)
    file(CONFIGURE OUTPUT ${zav_def} CONTENT "LIBRARY ${zav_dll}.dll\nEXPORTS\n    ${zav_export_lines}\n" @ONLY)
    install(FILES ${zav_def} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
    if(ZAV_LLVM_DLLTOOL)
        set(zav_lib ${PROJECT_BINARY_DIR}/lib/${zav_dll}.lib)
        add_custom_command(OUTPUT ${zav_lib}
                           COMMAND ${ZAV_LLVM_DLLTOOL} -m ${zav_dlltool_machine} -d ${zav_def} -l ${zav_lib}
                           DEPENDS ${zav_def} COMMENT "MSVC import library ${zav_dll}.lib" VERBATIM)
        add_custom_target(${zav_dll}_msvc_import ALL DEPENDS ${zav_lib})
        install(FILES ${zav_lib} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
    else()
        message(WARNING "llvm-dlltool not found (Debian package llvm-14): no MSVC import library for ${zav_dll}")
    endif()
endforeach()
