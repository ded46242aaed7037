# SPDX-License-Identifier: BSD-2-Clause

# Stage ndebug: assertions stay with NDEBUG defined three ways: every test once, the program tests twice

# NDEBUG reaches the program alone: the tests that look at the program, Binary.KeepsItsAssertions
# among them, run on each way it comes, and every test on one.
echo "-- CPPFLAGS=-DNDEBUG: every test"
CPPFLAGS=-DNDEBUG CXXFLAGS=-Werror flag_suite build-ndebug
echo "-- CXXFLAGS=-DNDEBUG: the program, and the tests that look at it"
CXXFLAGS="-DNDEBUG -Werror" packaged_build build-ndebug
program_tests build-ndebug/tessivane
echo "-- CMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG=1: the program, and the tests that look at it"
CXXFLAGS=-Werror packaged_build build-ndebug -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG=1"
program_tests build-ndebug/tessivane
rm -rf build-ndebug
