# Installs the headers, both shared libraries, a CMake package (ZAVUtilLib::ZAVUtilLib, ZAVUtilLib::QRXHost)
# and pkg-config files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS ZAVUtilLib QRXHost EXPORT ZAVUtilLibTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/include/ZAVVersion.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(zav_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZAVUtilLib)
install(EXPORT ZAVUtilLibTargets NAMESPACE ZAVUtilLib:: DESTINATION ${zav_cmake_dir})
file(WRITE ${PROJECT_BINARY_DIR}/ZAVUtilLibConfig.cmake
     "include(\"\${CMAKE_CURRENT_LIST_DIR}/ZAVUtilLibTargets.cmake\")\n")
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZAVUtilLibConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZAVUtilLibConfig.cmake ${PROJECT_BINARY_DIR}/ZAVUtilLibConfigVersion.cmake
        DESTINATION ${zav_cmake_dir})

# The .pc files name their prefix relative to their own directory, so `cmake --install --prefix` works too.
file(RELATIVE_PATH zav_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" zav_pc_to_prefix "${zav_pc_to_prefix}")
foreach(pc ZAVUtilLib QRXHost)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
