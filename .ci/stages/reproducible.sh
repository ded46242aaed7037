# SPDX-License-Identifier: BSD-2-Clause

# Stage reproducible: builds in other places, at other times, are identical byte for byte

compare_builds default
compare_builds clang --preset clang
