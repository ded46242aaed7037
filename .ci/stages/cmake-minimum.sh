# SPDX-License-Identifier: BSD-2-Clause

# Stage cmake-minimum: README.md and CMakeLists.txt state one CMake minimum, which this CMake meets

# The README's toolchain commands need cmake --toolchain, which came with CMake 3.21.
local minimum version
minimum=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\))$/\1/p' CMakeLists.txt)
grep -q "needs CMake $minimum or newer" README.md ||
    { echo "README.md does not state CMake $minimum, the minimum in CMakeLists.txt" >&2; exit 1; }
version=$("$cmake_command" --version | sed -n '1s/^cmake version //p')
[ "$(printf '%s\n' "$minimum" "$version" | sort -V | head -n1)" = "$minimum" ] ||
    { echo "CMake $version is older than the minimum, $minimum" >&2; exit 1; }
echo "CMake $minimum or newer, as README.md and CMakeLists.txt state; this is $version"
