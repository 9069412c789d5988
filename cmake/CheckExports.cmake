# SPDX-License-Identifier: Apache-2.0
# Compares the C functions that a built library exports with its checked-in list (abi/*.exports), so that a
# removed, renamed or unlisted C function fails the build's tests. C++ names (mangled, _Z...) are left out.
# cmake -DLIBRARY=<file> -DLIST=<abi/X.exports> -DTOOL=<nm or objdump> -DWINDOWS=<ON|OFF> -P CheckExports.cmake
foreach(variable LIBRARY LIST TOOL)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckExports.cmake needs -D${variable}=...")
    endif()
endforeach()

if(WINDOWS)
    # The export table of a DLL, as objdump prints its names: "\t[   3] zav_start" under the heading
    # "[Ordinal/Name Pointer] Table".
    execute_process(COMMAND ${TOOL} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
    string(FIND "${dump}" "[Ordinal/Name Pointer] Table" names_at)
    if(names_at LESS 0)
        set(dump "")
    else()
        string(SUBSTRING "${dump}" ${names_at} -1 dump)
    endif()
    set(row_regex "\t\\[ *[0-9]+\\] [^ \n]+\n")
else()
    # The dynamic symbols that the shared object defines, as nm prints them: "000012a0 T zav_start".
    execute_process(COMMAND ${TOOL} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
    set(row_regex "[^\n]+\n")
endif()
string(REGEX MATCHALL "${row_regex}" rows "${dump}")
set(built "")
foreach(row ${rows})
    string(REGEX REPLACE ".* ([^ \n]+)\n$" "\\1" name "${row}")
    list(APPEND built ${name})
endforeach()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} cannot read ${LIBRARY}")
endif()
list(FILTER built EXCLUDE REGEX "^_Z")
list(SORT built)
list(REMOVE_DUPLICATES built)

file(STRINGS ${LIST} listed REGEX "^[^#]")
list(SORT listed)

set(missing ${listed})
list(REMOVE_ITEM missing ${built})
set(unlisted ${built})
list(REMOVE_ITEM unlisted ${listed})
if(missing OR unlisted)
    message(FATAL_ERROR "The C exports of ${LIBRARY} differ from ${LIST}:\n"
                        "  listed but not exported: ${missing}\n  exported but not listed: ${unlisted}")
endif()
list(LENGTH built count)
message(STATUS "${LIBRARY}: ${count} C exports, as listed")
