#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Every source file that opens with a comment header names its license first: the SPDX line of Apache-2.0
# (after a #! line in a script). Prints the files that lack it and fails when there are any.
# Usage: check_license_headers.sh SOURCE_DIR
set -eu
cd "$1"
missing=0
for file in $(find CMakeLists.txt .ci bench cmake examples fuzz include python source tests -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.c' -o -name '*.cmake' -o -name '*.sh' \
    -o -name CMakeLists.txt -o -name run \) -not -path 'fuzz/corpus/*' -not -path 'tests/data/*' | sort); do
    first=$(head -n 1 "$file")
    case $first in '#!'*) first=$(sed -n 2p "$file") ;; esac
    case $first in
    '// SPDX-License-Identifier: Apache-2.0' | '/* SPDX-License-Identifier: Apache-2.0 */' | '# SPDX-License-Identifier: Apache-2.0') ;;
    '//'* | '/*'* | '# '*)
        echo "no SPDX license line: $file"
        missing=1
        ;;
    esac
done
exit $missing
