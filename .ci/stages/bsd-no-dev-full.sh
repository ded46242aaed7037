# SPDX-License-Identifier: BSD-2-Clause

# Stage bsd-no-dev-full: every test, in a mount namespace whose /dev has no full, as on DragonFly BSD

can_unshare || return 0
need_readme_build
scratch=$scratch ctest_command=$ctest_command unshare --mount --propagation private bash -c '
    set -euo pipefail
    saved=$(mktemp -d "$scratch/dev.XXXXXX")
    mount --rbind /dev "$saved"
    mount -t tmpfs -o mode=755 tmpfs /dev
    for node in null zero random urandom tty; do
        touch "/dev/$node"
        mount --bind "$saved/$node" "/dev/$node"
    done
    ln -s /proc/self/fd /dev/fd
    umount -l "$saved"
    [ ! -e /dev/full ] || { echo "/dev/full is still there" >&2; exit 1; }
    echo "/dev holds: $(ls /dev | tr "\n" " ")"
    "$ctest_command" --test-dir build --output-on-failure --no-tests=error |
        tee "$scratch/no-dev-full.log"'
# Where /dev/full is missing, the tests write to a pipe whose reader has gone instead, and skip
# nothing.
skipped_as_named "$scratch/no-dev-full.log"
rm "$scratch/no-dev-full.log"
