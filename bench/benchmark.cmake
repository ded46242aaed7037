# SPDX-License-Identifier: BSD-2-Clause

# Runs the start-up benchmark for this build, and for the musl build where one has been
# configured, whose program and baselines are brought up to date first.
set(builds "${THIS_BUILD}" "${TESSIVANE}" "${NOOP}" "${CPUID_LINE}")
if(EXISTS "${MUSL_BUILD}/CMakeCache.txt")
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${MUSL_BUILD}"
                          --target tessivane tessivane_bench_noop tessivane_bench_cpuid_line
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "building the musl programs in ${MUSL_BUILD} failed")
  endif()
  list(APPEND builds "musl build, static" "${MUSL_BUILD}/tessivane"
       "${MUSL_BUILD}/bench/bench_noop" "${MUSL_BUILD}/bench/bench_cpuid_line")
else()
  message(STATUS "No musl build in ${MUSL_BUILD}: timing this build alone")
endif()
execute_process(COMMAND "${STARTUP_BENCH}" ${builds} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the benchmark failed")
endif()
