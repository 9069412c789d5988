# SPDX-License-Identifier: Apache-2.0
# Installs the headers, both shared libraries, a CMake package (ZAVUtilLib::ZAVUtilLib, ZAVUtilLib::QRXHost)
# and pkg-config files. Two install components: `runtime` (the shared libraries, or on Windows the DLLs) and
# `development` (headers, the libraries' link names or import libraries, CMake and pkg-config files).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS ZAVUtilLib QRXHost EXPORT ZAVUtilLibTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# Every header of include/ZAVUtilLib/ goes to a folder of its own, so that its generic names (QRXHost.h,
# ZAVExport.h) stay out of the system's include directory; the targets and the .pc files name that folder,
# so that #include "ZAVUtilLib.h" works as in the build tree.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ZAVUtilLib/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ZAVUtilLib
        COMPONENT development FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/include/ZAVUtilLib/ZAVVersion.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ZAVUtilLib COMPONENT development)

set(zav_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZAVUtilLib)
install(EXPORT ZAVUtilLibTargets NAMESPACE ZAVUtilLib:: DESTINATION ${zav_cmake_dir} COMPONENT development)
file(WRITE ${PROJECT_BINARY_DIR}/ZAVUtilLibConfig.cmake
     "include(\"\${CMAKE_CURRENT_LIST_DIR}/ZAVUtilLibTargets.cmake\")\n")
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZAVUtilLibConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZAVUtilLibConfig.cmake ${PROJECT_BINARY_DIR}/ZAVUtilLibConfigVersion.cmake
        DESTINATION ${zav_cmake_dir} COMPONENT development)

# The .pc files name their prefix relative to their own directory, so `cmake --install --prefix` works too.
file(RELATIVE_PATH zav_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" zav_pc_to_prefix "${zav_pc_to_prefix}")
foreach(pc ZAVUtilLib QRXHost)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endforeach()

# Debian's mingw-w64 C++ runtime DLLs keep their debug information (libstdc++ alone is some 20 MB); a stripped
# install (`cmake --install --strip`, and the ZIP package) strips the installed copies as it strips ours.
if(WIN32 AND zav_runtime_dlls AND CMAKE_STRIP)
    foreach(dll ${zav_runtime_dlls})
        get_filename_component(name ${dll} NAME)
        install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\" COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT runtime)
    endforeach()
endif()
