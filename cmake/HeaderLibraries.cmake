# SPDX-License-Identifier: Apache-2.0
# Header-only libraries from the host's Debian packages, given to a target of any build.
#
# zav_use_header_library(<target> <PUBLIC|PRIVATE> <name> <header> <package>) finds the directory that holds
# <header> (the cache variable ZAV_<NAME>_INCLUDE_DIR, /usr/include by default), stops with the Debian package
# to install when there is none, and copies the header's top folder into the build tree, which <target> then
# includes as a system directory. The copy lets the cross build see those headers without the host's
# /usr/include on its path, whose C and C++ headers would shadow mingw's.
function(zav_use_header_library target scope name header package)
    string(TOUPPER "${name}" upper)
    set(variable ZAV_${upper}_INCLUDE_DIR)
    find_path(${variable} ${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
              DOC "Directory that holds ${header} (Debian package ${package})")
    if(NOT ${variable})
        message(FATAL_ERROR "${name} not found (${header}): install ${package} or set ${variable}")
    endif()
    string(REGEX REPLACE "/.*$" "" top "${header}")
    set(copy ${PROJECT_BINARY_DIR}/header-libraries/${name})
    file(COPY ${${variable}}/${top} DESTINATION ${copy})
    target_include_directories(${target} SYSTEM ${scope} ${copy})
endfunction()
