# SPDX-License-Identifier: Apache-2.0
# The Python package's pytest suite as one test, run with the build's own libraries. A Python that can import
# pytest is needed (ZAV_PYTHON; Debian: python3-pytest); without one the suite is left out with a note. The
# Windows builds have no Windows Python under wine to run it. In an AddressSanitizer build the sanitizer's
# runtime is preloaded into the (uninstrumented) interpreter, whose own leaks are not the library's; under
# ThreadSanitizer an uninstrumented interpreter cannot host the library, so that build leaves the suite out.
if(WIN32)
    return()
endif()
if(ZAV_SANITIZE MATCHES "thread")
    message(STATUS "Python suite: left out under ThreadSanitizer")
    return()
endif()

if(NOT ZAV_PYTHON)
    find_program(zav_path_python NAMES python3)
    foreach(candidate ${zav_path_python} /usr/bin/python3)
        execute_process(COMMAND ${candidate} -c "import pytest" RESULT_VARIABLE zav_no_pytest
                        OUTPUT_QUIET ERROR_QUIET)
        if(zav_no_pytest EQUAL 0)
            set(ZAV_PYTHON ${candidate} CACHE FILEPATH "Python with pytest for the Python package's suite")
            break()
        endif()
    endforeach()
endif()
if(NOT ZAV_PYTHON)
    message(STATUS "Python suite: left out (no python3 with pytest; set ZAV_PYTHON)")
    return()
endif()

set(zav_python_env
    "PYTHONPATH=${PROJECT_SOURCE_DIR}/python" "PYTHONDONTWRITEBYTECODE=1"
    "ZAVUTIL_LIBRARY_DIR=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
if(ZAV_SANITIZE MATCHES "address")
    # The C++ runtime is preloaded with it: loaded only later, its __cxa_throw escapes the sanitizer's
    # interceptor, which then fails at the first exception.
    foreach(runtime libasan.so libstdc++.so.6)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime} OUTPUT_VARIABLE zav_runtime
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        list(APPEND zav_preload ${zav_runtime})
    endforeach()
    list(JOIN zav_preload " " zav_preload)
    list(APPEND zav_python_env "LD_PRELOAD=${zav_preload}" "ASAN_OPTIONS=detect_leaks=0")
endif()
add_test(NAME PythonPackage COMMAND ${ZAV_PYTHON} -m pytest -q -p no:cacheprovider ${PROJECT_SOURCE_DIR}/python/tests)
set_tests_properties(PythonPackage PROPERTIES ENVIRONMENT "${zav_python_env}")
