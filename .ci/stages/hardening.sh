# SPDX-License-Identifier: BSD-2-Clause

# Stage hardening: hardening-check finds all five protections in the README's build

need_readme_build
hardening_is build/tessivane "${all_five[@]}"
