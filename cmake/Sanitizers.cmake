# SPDX-License-Identifier: Apache-2.0
# Applies ZAV_SANITIZE (a comma-separated list for -fsanitize=) to everything built below.
if(ZAV_SANITIZE)
    add_compile_options(-fsanitize=${ZAV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${ZAV_SANITIZE})
endif()
