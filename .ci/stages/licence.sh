# SPDX-License-Identifier: BSD-2-Clause

# Stage licence: LICENSE is BSD-2-Clause, and every source file carries its SPDX line

local licence unmarked
licence=$(licensecheck LICENSE)
echo "$licence"
[ "$licence" = "LICENSE: BSD 2-Clause License" ] ||
    { echo "LICENSE is not BSD-2-Clause" >&2; exit 1; }
# Sources, headers, CMake files, tests, benchmarks, CI scripts and the documents beside the
# README.
unmarked=$(git -C "$origin" ls-files '*.cpp' '*.h' '*.cmake' '*CMakeLists.txt' '.ci/*' \
    'doc/*' 'bench/*.md' | xargs grep -L "SPDX-License-Identifier: BSD-2-Clause" || true)
[ -z "$unmarked" ] || { echo "no SPDX-License-Identifier line in:" $unmarked >&2; exit 1; }
echo "every source file carries its SPDX line"
