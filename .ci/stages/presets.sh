# SPDX-License-Identifier: BSD-2-Clause

# Stage presets: every configure preset names its generator and configures, after the README's build, in a directory of its own without a warning

configure_presets "$scratch/presets"
