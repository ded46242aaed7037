# SPDX-License-Identifier: BSD-2-Clause

# Stage benchmark: the benchmark times the programs, and stops without a table where tessivane fails at its first start or any program later

local bench=build-bench/bench flaky=$scratch/flaky status=0
configure build-bench -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS=-Werror
"$cmake_command" --build build-bench --parallel \
    --target tessivane tessivane_startup_bench tessivane_bench_noop tessivane_bench_cpuid_line
"$bench/startup_bench" -r 1 -n 2 "this build" build-bench/tessivane "$bench/bench_noop" \
    "$bench/bench_cpuid_line" | tee "$scratch/bench.out"
grep -q "^| tessivane | " "$scratch/bench.out"
# A program that runs cleanly once, and is then ended by a signal.
printf '#!/bin/sh\nif [ -e "$0.ran" ]; then kill -SEGV $$; fi\n: >"$0.ran"\n' >"$flaky"
chmod +x "$flaky"
"$bench/startup_bench" -r 1 -n 2 "a failing build" "$flaky" "$bench/bench_noop" \
    "$bench/bench_cpuid_line" >"$scratch/bench.out" 2>"$scratch/bench.err" || status=$?
cat "$scratch/bench.err"
if [ "$status" -ne 3 ] || [ -s "$scratch/bench.out" ] ||
    ! grep -qF "tessivane of a failing build ($flaky) was ended by signal 11" \
        "$scratch/bench.err"; then
    echo "on a program that fails, the benchmark exited with $status, printing:" >&2
    cat "$scratch/bench.out" >&2
    exit 1
fi
# A tessivane that fails on its first start, before the timing.
status=0
"$bench/startup_bench" -r 1 -n 2 "a broken build" /bin/false "$bench/bench_noop" \
    "$bench/bench_cpuid_line" >"$scratch/bench.out" 2>"$scratch/bench.err" || status=$?
cat "$scratch/bench.err"
if [ "$status" -ne 1 ] || [ -s "$scratch/bench.out" ] ||
    [ "$(cat "$scratch/bench.err")" != "$bench/startup_bench: tessivane of a broken build \
(/bin/false) exited with status 1 on its first start; the benchmark stops, with no figures" ]; then
    echo "on a tessivane that fails at once, the benchmark exited with $status, printing:" >&2
    cat "$scratch/bench.out" >&2
    exit 1
fi
rm -rf build-bench "$flaky" "$flaky.ran" "$scratch"/bench.*
