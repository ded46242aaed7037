# SPDX-License-Identifier: BSD-2-Clause

# Shell functions for the scripts beside this file, which source it from the top of the tree: the
# first three for any of them, the rest for the stages of .ci/run, which sets scratch (its scratch
# directory), origin (the tree it was started in), cmake_command and ctest_command.

# readme_block MARKER: in README.md, the line after the code fence that follows <!-- MARKER -->
readme_block() {
    awk -v marker="<!-- $1 -->" '$0 == marker { getline; getline; print; exit }' README.md
}

# copy_working_tree DIRECTORY: the files that git tracks, or would, as they are now
copy_working_tree() {
    mkdir -p "$1"
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$1"
}

# need_git_checkout: stops at once, with one line, where the top of the tree, the current
# directory, is not the top of a git checkout: the scripts take their files from git
need_git_checkout() {
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" != "$(pwd -P)" ]; then
        echo "$0 needs a git checkout: $(pwd -P) is not the top of one" >&2
        exit 1
    fi
}

# copy_tree DIRECTORY: another copy of the working tree that CI started in, as it is now
copy_tree() {
    (cd "$origin" && copy_working_tree "$1")
}

# need_readme_build: the stages that look at the README's build need the README's test command to
# have run in this run's copy, which starts without a build directory: it runs first where it has
# not.
need_readme_build() {
    if [ ! -f build/CMakeCache.txt ]; then
        echo "(this stage needs the README's build: running stage readme-test first)"
        run_stage readme-test
    fi
}

# no_warning OUTPUT: fails, showing OUTPUT, where CMake warned in it
no_warning() {
    if grep -qE "^CMake (Deprecation )?Warning" <<<"$1"; then
        echo "$1" >&2
        echo "CMake warned" >&2
        exit 1
    fi
}

# configure DIRECTORY CMAKE-ARGUMENT...: configure a new build in DIRECTORY, showing what it says
# of its hardening, of how its tests run and of the tests that a missing tool skips; the whole
# output goes to configure_log, and to standard error where configuring fails or warns
configure() {
    rm -rf "$1"
    configure_log=$("$cmake_command" -B "$1" "${@:2}" 2>&1) ||
        { echo "$configure_log" >&2; exit 1; }
    grep -E "^-- (Hardening|32-bit programs|.* will be skipped$)" <<<"$configure_log" || true
    no_warning "$configure_log"
}

# The tests that skip together: the emulated ones where qemu cannot run the programs, and those that
# a sanitized program cannot pass.
emulated_tests="Emulated.EveryModelAgreesWithTheReportCode Emulated.CutShortRangesHideTheirLeaves"
sanitizer_skips="$emulated_tests Binary.LinksOnlyTheCLibrary Binary.HoldsNoCodeOfTheCxxRuntime
    Binary.NamesNoDirectoryOfTheBuild"

# skipped_as_named CTEST-LOG: fails where the tests that ctest's output in the file CTEST-LOG
# reports as skipped are not exactly those that skips names (none, where it is unset), so that a
# test that stops running, or a skip that starts, is seen
skipped_as_named() {
    local skipped expected unnamed ran
    skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$1" | sort)
    # skips unquoted: one name a word, on one line or several
    expected=$(printf '%s\n' ${skips:-} | sed '/^$/d' | sort)
    if [ "$skipped" != "$expected" ]; then
        unnamed=$(comm -23 <(echo "$skipped") <(echo "$expected"))
        ran=$(comm -13 <(echo "$skipped") <(echo "$expected"))
        [ -z "$unnamed" ] || echo "skipped, and not named:" $unnamed >&2
        [ -z "$ran" ] || echo "named, and not skipped:" $ran >&2
        exit 1
    fi
    [ -z "$skipped" ] || echo "skipped, as named:" $skipped
}

# checked_ctest CTEST-ARGUMENT...: ctest, its output kept in ctest.log in the scratch directory;
# then skipped_as_named on it
checked_ctest() {
    local status=0
    "$ctest_command" "$@" 2>&1 | tee "$scratch/ctest.log" || status=$?
    [ "$status" -eq 0 ] || return "$status"
    skipped_as_named "$scratch/ctest.log"
}

# run_tests BUILD-DIRECTORY: build, and every test, after configure; the tests named in skips, and
# no others, are skipped
run_tests() {
    "$cmake_command" --build "$1" --parallel
    checked_ctest --test-dir "$1" --output-on-failure --no-tests=error
}

# flag_suite DIRECTORY CMAKE-ARGUMENT...: every test, with the flags in the environment
flag_suite() {
    configure "$@"
    run_tests "$1"
}

# program_tests PROGRAM [CTEST-ARGUMENT...]: the tests that look at the program given to them, run
# on PROGRAM, another build's, copied to one place: the tests are built there once a run, with the
# host's compiler and warnings as errors, and run on each program given. Without CTEST-ARGUMENT,
# those labelled program, of which Binary.HardenedAsConfigured skips for any other build's
# program, besides those named in skips.
program_tests() {
    local given=$scratch/given/tessivane
    mkdir -p "${given%/*}"
    cp "$1" "$given"
    shift
    if [ ! -f "$scratch/program-tests/CMakeCache.txt" ]; then
        CXXFLAGS=-Werror configure "$scratch/program-tests" -DTESSIVANE_TEST_PROGRAM="$given"
        "$cmake_command" --build "$scratch/program-tests" --parallel
    fi
    if [ $# -eq 0 ]; then
        set -- -L program
        local skips="${skips:-} Binary.HardenedAsConfigured"
    fi
    checked_ctest --test-dir "$scratch/program-tests" --output-on-failure --no-tests=error "$@"
}

# packaged_build DIRECTORY CMAKE-ARGUMENT...: configure and build the program alone with the
# flags in the environment; no warning
packaged_build() {
    configure "$1" -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${@:2}"
    "$cmake_command" --build "$1" --parallel >/dev/null
}

# report_compile_line DIRECTORY: the command that compiles src/x86.cpp in a packaged_build, from
# its compile_commands.json, which the Makefile and Ninja generators both write
report_compile_line() {
    grep -B1 '"file": ".*/src/x86\.cpp"' "$1/compile_commands.json" | grep '"command"'
}

hardening_is() { # hardening_is PROGRAM LINE...: hardening-check reports each LINE, exactly
    local report line
    report=$(hardening-check "$1") || true
    echo "$report"
    shift
    for line in "$@"; do
        grep -qxF " $line" <<<"$report" ||
            { echo "hardening-check did not say: $line" >&2; exit 1; }
    done
}

all_five=("Position Independent Executable: yes" "Stack protected: yes"
    "Fortify Source functions: yes" "Read-only relocations: yes" "Immediate binding: yes")

# sanitizer_flags: the flags with which preset sanitize builds Debug, for the stages that give the
# sanitizers other ways
sanitizer_flags() {
    local flags
    flags=$(sed -n 's/^ *"CMAKE_CXX_FLAGS_DEBUG": "\(.*\)"$/\1/p' CMakePresets.json)
    [[ $flags == *-fsanitize=* ]] ||
        { echo "CMakePresets.json gives no sanitizers in CMAKE_CXX_FLAGS_DEBUG" >&2; exit 1; }
    echo "$flags"
}

# sanitized yes|no PROGRAM: whether the sanitizers' runtime is in PROGRAM, as it must be
sanitized() {
    if grep -q __asan_init "$2"; then
        [ "$1" = yes ] || { echo "$2 carries the sanitizers" >&2; exit 1; }
    else
        [ "$1" = no ] || { echo "$2 does not carry the sanitizers" >&2; exit 1; }
    fi
    echo "$2: sanitizers $1"
}

# can_unshare: whether a mount namespace can be made here, saying why not where it cannot
can_unshare() {
    if ! unshare --mount --propagation private true 2>/dev/null; then
        echo "skipped: no mount namespace can be made here (unshare --mount failed)"
        return 1
    fi
}

# build_at SOURCE_DATE_EPOCH SOURCE-TREE BUILD-DIRECTORY CMAKE-ARGUMENT...: the program alone
build_at() {
    local epoch=$1 tree=$2 build=$3
    shift 3
    local log
    log=$(SOURCE_DATE_EPOCH=$epoch "$cmake_command" -S "$tree" -B "$build" -DBUILD_TESTING=OFF \
        "$@" 2>&1) || { echo "$log" >&2; exit 1; }
    no_warning "$log"
    SOURCE_DATE_EPOCH=$epoch "$cmake_command" --build "$build" --parallel >/dev/null
}

# compare_builds NAME CMAKE-ARGUMENT...: two builds of the tree, copied into source trees of
# different names and lengths, one build inside its tree and the other outside, compared
compare_builds() {
    local name=$1 places=$scratch/places
    shift
    [ -d "$places/s" ] || copy_tree "$places/s"
    [ -d "$places/another/source tree of a longer name" ] ||
        copy_tree "$places/another/source tree of a longer name"
    local first=$places/s/build-$name second="$places/else where/$name build"
    build_at 1 "$places/s" "$first" "$@"
    build_at 2000000000 "$places/another/source tree of a longer name" "$second" "$@"
    for file in tessivane tessivane.1; do
        cmp "$first/$file" "$second/$file"
        echo "$name: $file identical, sha256 $(sha256sum <"$first/$file" | cut -c1-16)..."
    done
}

# configure_presets TREE: in TREE, a fresh copy of the working tree where the README's build
# command has run first, each configure preset of the project configured as an IDE would configure
# it, with a generator of its own wherever the preset names none: every preset must name its own,
# and configure, without a warning, into a directory of its own, not the README's build/
configure_presets() {
    local presets preset dir
    copy_tree "$1"
    (cd "$1" && bash -c "$(readme_block build-command)") >/dev/null
    presets=$(cd "$1" && "$cmake_command" --list-presets | sed -n 's/^  "\([^"]*\)".*/\1/p')
    [ -n "$presets" ] || { echo "no configure preset found" >&2; exit 1; }
    for preset in $presets; do
        # CMake takes the generator from CMAKE_GENERATOR where the preset names none: one that does
        # not exist fails there.
        configure_log=$(cd "$1" && CMAKE_GENERATOR="no generator of the preset's" \
            "$cmake_command" --preset "$preset" 2>&1) ||
            { echo "$configure_log" >&2; echo "preset $preset failed" >&2; exit 1; }
        dir=$(sed -n 's/^-- Build files have been written to: //p' <<<"$configure_log")
        [ "$dir" != "$1/build" ] ||
            { echo "preset $preset configures build/, the README's build" >&2; exit 1; }
        no_warning "$configure_log"
        echo "preset $preset: $(grep "^CMAKE_GENERATOR:" "$dir/CMakeCache.txt" | cut -d= -f2), \
configured in ${dir#"$1"/}, no warning"
    done
    rm -rf "$1"
}
