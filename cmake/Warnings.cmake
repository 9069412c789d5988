# SPDX-License-Identifier: Apache-2.0
# Warning flags shared by every target of the project.
add_library(zav_warnings INTERFACE)
target_compile_options(zav_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter)
