# SPDX-License-Identifier: BSD-2-Clause

# Stage formatting: the sources are formatted as .clang-format says

clang-format --dry-run --Werror src/*.cpp src/*.h tests/*.cpp tests/*.h bench/*.cpp .ci/*.cpp
echo "formatting clean"
