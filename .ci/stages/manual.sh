# SPDX-License-Identifier: BSD-2-Clause

# Stage manual: the manual page passes mandoc's lint and hides its licence comment

local status=0 lint
configure build-manual -DBUILD_TESTING=OFF
# mandoc checks cross-references against its database of installed pages.
[ -e /usr/share/man/mandoc.db ] || makewhatis /usr/share/man
lint=$(mandoc -T lint build-manual/tessivane.1 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$lint" ]; then
    echo "mandoc -T lint (status $status):" >&2
    echo "$lint" >&2
    exit 1
fi
echo "mandoc -T lint: clean"
if mandoc build-manual/tessivane.1 | grep -q SPDX; then
    echo "the rendered manual page shows its licence comment" >&2
    exit 1
fi
rm -rf build-manual
