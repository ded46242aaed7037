# SPDX-License-Identifier: BSD-2-Clause

# Shell functions for the scripts beside this file, which source it from the top of the tree.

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
