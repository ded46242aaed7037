# SPDX-License-Identifier: BSD-2-Clause

# Stage program-stub: on a stub that prints nothing, the tests labelled program fail, but the file checks, and the others pass

# The label program must name exactly the tests that look at the program given to them.
# Pointed at a stub that prints nothing and exits 0, every test labelled program fails or is
# skipped, but the checks of the program file (Binary.*), which a stub may well pass; every
# test without the label passes, since none looks at the program. The emulated tests carry
# their own label beside program, and their own timeout.
local passed log=$scratch/stub-tests.log
mkdir -p build-stub
printf 'int main() { return 0; }\n' | c++ -x c++ - -o build-stub/tessivane
program_tests build-stub/tessivane -L program -E '^Binary\.' >"$log" 2>&1 || true
grep -E "^ *[0-9]+/[0-9]+ Test +#" "$log"
passed=$(grep -E "^ *[0-9]+/[0-9]+ Test +#.* Passed" "$log" || true)
if [ -n "$passed" ]; then
    echo "these passed on a stub that prints nothing:" >&2
    echo "$passed" >&2
    exit 1
fi
grep -qE "^ *[0-9]+/[0-9]+ Test +#.*Failed" "$log" ||
    { echo "no test labelled program ran on the stub" >&2; exit 1; }
echo "-- the tests without the label program, on the stub"
program_tests build-stub/tessivane -LE program
"$ctest_command" --test-dir "$scratch/program-tests" --show-only=json-v1 >"$scratch/tests.json"
"$cmake_command" -DTESTS="$scratch/tests.json" -DPREFIX=Emulated. -DLABELS="emulated;program" \
    -DTIMEOUT=300 -P .ci/test_properties.cmake
rm -rf build-stub "$log" "$scratch/tests.json"
