# SPDX-License-Identifier: BSD-2-Clause

# Stage readme-build: the README's build command builds the program and its manual, and no test; its uninstall command removes what the install put there

# In a tree of its own, as a newcomer's fresh clone: the program runs, the manual is there,
# no test was built, and installing brings exactly the program and the manual.
local build_command tree=$scratch/newcomer output line start tests
build_command=$(readme_block build-command)
[ -n "$build_command" ] || { echo "no build command found in README.md" >&2; exit 1; }
echo "$build_command"
copy_tree "$tree"
start=$(date +%s%N)
output=$(cd "$tree" && CXXFLAGS=-Werror bash -c "$build_command" 2>&1)
echo "$output"
no_warning "$output"
echo "configured, built and ran in $((($(date +%s%N) - start) / 1000000)) ms"
line=$(tail -n1 <<<"$output")
[[ $line == CPU_FLAGS_X86:* ]] || { echo "the build command printed no report line" >&2; exit 1; }
[ -f "$tree/build/tessivane.1" ] || { echo "no manual page in build/" >&2; exit 1; }
tests=$(find "$tree/build" -type f \( -name '*_test' -o -name '*gtest*' \) | head)
[ -z "$tests" ] || { echo "the build command built test code:" $tests >&2; exit 1; }
DESTDIR=$scratch/staged "$cmake_command" --install "$tree/build" --prefix /usr/local
[ "$(cd "$scratch/staged" && find . -type f | sort | tr '\n' ' ')" = \
    "./usr/local/bin/tessivane ./usr/local/share/man/man1/tessivane.1 " ] ||
    { echo "installing did not bring exactly the program and its manual" >&2; exit 1; }
# The README's uninstall command removes what the install put in a prefix, and nothing that
# was there before.
local prefix="$scratch/a prefix" uninstall_command before
uninstall_command=$(readme_block uninstall-command)
[ -n "$uninstall_command" ] || { echo "no uninstall command found in README.md" >&2; exit 1; }
mkdir -p "$prefix/bin" "$prefix/share/man/man1"
touch "$prefix/bin/other" "$prefix/share/man/man1/other.1"
before=$(cd "$prefix" && find . | sort)
"$cmake_command" --install "$tree/build" --prefix "$prefix" >/dev/null
echo "$uninstall_command"
(cd "$tree" && bash -c "$uninstall_command")
[ "$(cd "$prefix" && find . | sort)" = "$before" ] ||
    { echo "uninstalling did not leave the prefix as it was:" >&2; find "$prefix" >&2; exit 1; }
echo "uninstalled: the prefix holds what it held before the install"
rm -rf "$tree" "$scratch/staged" "$prefix"
