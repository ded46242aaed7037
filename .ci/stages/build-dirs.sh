# SPDX-License-Identifier: BSD-2-Clause

# Stage build-dirs: build directories s and sr beside src/ build the program of build/; the suite in s

# A build directory whose name begins the name of a source directory (s, sr and src/) must
# not be taken for it where file names are recorded.
local tree=$scratch/dirs
copy_tree "$tree"
for dir in build s sr; do
    build_at 1 "$tree" "$tree/$dir"
done
for dir in s sr; do
    cmp "$tree/build/tessivane" "$tree/$dir/tessivane"
    echo "$dir/tessivane: identical to build/tessivane"
done
(cd "$tree" && CXXFLAGS=-Werror flag_suite s)
rm -rf "$tree"
