# SPDX-License-Identifier: Apache-2.0
# Installs the Python package zavutil (pure Python over the C interface) as component `python`: on Linux
# under Debian's dist-packages path, with its dist-info so that pip sees it; on Windows into python/ beside
# bin/, where the package finds the DLLs.
set(zav_python_files PATTERN "__pycache__" EXCLUDE PATTERN "*.pyc" EXCLUDE)
if(WIN32)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/zavutil DESTINATION python COMPONENT python ${zav_python_files})
else()
    set(zav_python_dir lib/python3/dist-packages)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/zavutil DESTINATION ${zav_python_dir} COMPONENT python
            ${zav_python_files})
    set(zav_dist_info ${PROJECT_BINARY_DIR}/python/zavutil-${PROJECT_VERSION}.dist-info)
    file(WRITE ${zav_dist_info}/METADATA "Metadata-Version: 2.1\nName: zavutil\nVersion: ${PROJECT_VERSION}\n"
         "Summary: ZAVUtilLib from Python: timecodes, AAF time stamps, MobIDs, file URLs, volumes and logging\n")
    file(WRITE ${zav_dist_info}/INSTALLER "dpkg\n")
    file(WRITE ${zav_dist_info}/top_level.txt "zavutil\n")
    install(DIRECTORY ${zav_dist_info} DESTINATION ${zav_python_dir} COMPONENT python)
endif()
