# SPDX-License-Identifier: Apache-2.0
# Packages made by CPack from the install rules: Debian packages on Linux (`cpack -G DEB`), one ZIP archive
# per Windows build (`cpack -G ZIP`). Configure a release build with CMAKE_INSTALL_PREFIX=/usr for the
# Debian packages, so that the libraries go to Debian's multiarch directory.
set(CPACK_PACKAGE_NAME ZAVUtilLib)
set(CPACK_PACKAGE_VENDOR "ZAVUtilLib developers")
set(CPACK_PACKAGE_CONTACT "ZAVUtilLib developers <zavutillib@localhost>" CACHE STRING
    "Maintainer written into the Debian packages")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
# Only the project's own components (not those of a subproject such as the tests' GoogleTest).
set(CPACK_COMPONENTS_ALL runtime development tool python)

if(WIN32)
    # One archive holds everything: DLLs with the C++ runtime DLLs and zavutil.exe in bin/, import libraries
    # and the CMake and pkg-config files in lib/, headers in include/, the Python package in python/. Named win32 or win64 by pointer size.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME win64)
    else()
        set(CPACK_SYSTEM_NAME win32)
    endif()
else()
    # Three Debian packages named as Debian names them: the shared libraries under their SONAME's major
    # version, the development files, and the command-line tool.
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # Dependencies on the C++ runtime and ICU come from the binaries (dpkg-shlibdeps, package dpkg-dev); the
    # packages' own libraries are found in the build tree, and a shlibs file lets other packages depend on them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
    set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

    set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzavutillib${PROJECT_VERSION_MAJOR})
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
    set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Unicode strings, logging, volumes and media conversions for media hosts
The shared libraries ZAVUtilLib (Unicode strings over host string objects, module logging, disk volumes,
media conversions) and QRXHost (the reference host: component factory, string objects, log sink).")

    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzavutillib-dev)
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
    set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
    set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "ZAVUtilLib and its reference host: development files
Headers, the libraries' link names, the CMake package ZAVUtilLib (find_package) and the pkg-config files
ZAVUtilLib and QRXHost.")

    set(CPACK_DEBIAN_TOOL_PACKAGE_NAME zavutil)
    set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
    set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
    set(CPACK_COMPONENT_TOOL_DESCRIPTION "command-line tool for ZAVUtilLib's media conversions and volumes
zavutil gives every service of ZAVUtilLib to a shell: timecodes, time stamps, MobIDs, URLs of paths,
volume information and listings.")

    # The Python package: pure Python, for any architecture, on the shared libraries of the same version.
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zavutil)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.8)")
    set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
    set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Python package for ZAVUtilLib's media conversions, volumes and logging
The package zavutil: timecodes, AAF time stamps, MobIDs, file URLs, volume listings in Windows' order and
logging from Python, through the library's C interface with ctypes.")
endif()

# The license and the notices go with every package: in each Debian package as Debian places them
# (/usr/share/doc/PACKAGE/copyright), at the top of the Windows archive beside a README of its own.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32)
    set(ZAV_VERSION ${PROJECT_VERSION})
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(ZAV_WINDOWS 64-bit)
    else()
        set(ZAV_WINDOWS 32-bit)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/package/README-windows.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/package/copyright
                  ${PROJECT_BINARY_DIR}/README.txt
            DESTINATION . COMPONENT runtime)
else()
    foreach(package ${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME}:runtime ${CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME}:development
                    ${CPACK_DEBIAN_TOOL_PACKAGE_NAME}:tool ${CPACK_DEBIAN_PYTHON_PACKAGE_NAME}:python)
        string(REPLACE ":" ";" package ${package})
        list(GET package 0 name)
        list(GET package 1 component)
        install(FILES ${PROJECT_SOURCE_DIR}/cmake/package/copyright
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${component})
    endforeach()
endif()

include(CPack)
