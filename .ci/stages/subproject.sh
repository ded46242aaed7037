# SPDX-License-Identifier: BSD-2-Clause

# Stage subproject: inside a parent project with targets of the same names and no build type: the program, in the parent's build; with TESSIVANE_BUILD_TESTING, every test, also with the parent's own GoogleTest got three ways

test_names() { # test_names BUILD-DIRECTORY: the names of its tests, as ctest lists them, sorted
    "$ctest_command" --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort
}

# A parent project with its own targets called cli_test and benchmark, as tessivane's tests and
# benchmark are called, and no build type, adds this tree with add_subdirectory.
local parent=$scratch/parent
copy_tree "$parent/tessivane"
cat >"$parent/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.21)
project(parent LANGUAGES CXX)
add_executable(cli_test cli_test.cpp)
add_custom_target(benchmark COMMAND cli_test)
enable_testing()
add_test(NAME parent.cli_test COMMAND cli_test)
add_subdirectory(tessivane)
CMAKE
printf 'int main() { return 0; }\n' >"$parent/cli_test.cpp"
echo "-- the program alone"
CXXFLAGS=-Werror configure "$parent/build" -S "$parent" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
grep -qx "CMAKE_BUILD_TYPE:STRING=" "$parent/build/CMakeCache.txt" ||
    { echo "the parent's build type was changed: $(grep "^CMAKE_BUILD_TYPE:" \
        "$parent/build/CMakeCache.txt")" >&2; exit 1; }
if grep '"command".*/cli_test\.cpp' "$parent/build/compile_commands.json" | grep -q -- " -O"; then
    echo "the parent's own target is compiled with an optimisation level of tessivane's" >&2
    exit 1
fi
"$cmake_command" --build "$parent/build" --parallel
[ ! -e "$parent/build/tessivane/tests" ] || { echo "tessivane's tests were built" >&2; exit 1; }
"$parent/build/tessivane/tessivane" | grep "^CPU_FLAGS_X86:"
"$ctest_command" --test-dir "$parent/build" --output-on-failure --no-tests=error
echo "-- with TESSIVANE_BUILD_TESTING=ON"
CXXFLAGS=-Werror configure "$parent/build" -S "$parent" -DTESSIVANE_BUILD_TESTING=ON
run_tests "$parent/build"
"$cmake_command" --build "$parent/build" --target benchmark tessivane_startup_bench >/dev/null
test_names "$parent/build" | grep -vx parent.cli_test >"$scratch/tessivane-tests" ||
    { echo "ctest lists no test of tessivane's in the parent" >&2; exit 1; }
rm -rf "$parent/build" "$parent/CMakeLists.txt" "$parent/cli_test.cpp"

# Parents with GoogleTest of their own, from the sources that libgtest-dev installs or from its
# installed libraries. tessivane's tests use it, with no search and no check of their own, and all
# of them join the parent's, which pass too.
printf '#include <gtest/gtest.h>\nTEST(Parent, HasItsGoogleTest) {}\n' >"$parent/parent_test.cpp"
local way get
for way in FetchContent add_subdirectory find_package; do
    echo "-- with TESSIVANE_BUILD_TESTING=ON, in a parent that gets GoogleTest by $way"
    case $way in
    FetchContent)
        get='include(FetchContent)
FetchContent_Declare(googletest SOURCE_DIR /usr/src/googletest)
set(BUILD_GMOCK OFF CACHE BOOL "")
set(INSTALL_GTEST OFF CACHE BOOL "")
FetchContent_MakeAvailable(googletest)' ;;
    add_subdirectory)
        get='set(BUILD_GMOCK OFF CACHE BOOL "")
set(INSTALL_GTEST OFF CACHE BOOL "")
add_subdirectory(/usr/src/googletest googletest)' ;;
    find_package) get='find_package(GTest REQUIRED)' ;;
    esac
    cat >"$parent/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.21)
project(parent LANGUAGES CXX)
$get
enable_testing()
include(GoogleTest)
add_executable(parent_test parent_test.cpp)
target_link_libraries(parent_test GTest::gtest_main)
gtest_discover_tests(parent_test)
add_subdirectory(tessivane)
CMAKE
    CXXFLAGS=-Werror configure "$parent/build" -S "$parent" -DTESSIVANE_BUILD_TESTING=ON
    grep -x -- "-- The tests use the GoogleTest of the project that builds this one" \
        <<<"$configure_log" || { echo "$configure_log" >&2
        echo "tessivane's tests did not take the parent's GoogleTest" >&2; exit 1; }
    if grep -q "^TESSIVANE_GTEST_LINKS" "$parent/build/CMakeCache.txt"; then
        echo "tessivane checked the parent's GoogleTest" >&2
        exit 1
    fi
    run_tests "$parent/build"
    if ! test_names "$parent/build" | grep -vx Parent.HasItsGoogleTest |
        cmp -s - "$scratch/tessivane-tests"; then
        echo "the parent's ctest does not run its own test beside all of tessivane's:" >&2
        test_names "$parent/build" >&2
        exit 1
    fi
done
rm -rf "$parent" "$scratch/tessivane-tests"
