# SPDX-License-Identifier: BSD-2-Clause

# The build presets and the test presets of the configure preset CONFIGURE_PRESET, in the file
# PRESETS: each kind must have one preset for each configuration in CONFIGURATIONS, and no other,
# as the configure preset of a multi-configuration generator builds them all.
#   cmake -DPRESETS=CMakePresets.json -DCONFIGURE_PRESET=multi-config \
#         -DCONFIGURATIONS="Debug;Release;RelWithDebInfo" -P .ci/preset_configurations.cmake

cmake_minimum_required(VERSION 3.21)
file(READ "${PRESETS}" json)
set(expected ${CONFIGURATIONS})
list(SORT expected)
foreach(kind buildPresets testPresets)
  set(configurations "")
  string(JSON count ERROR_VARIABLE none LENGTH "${json}" ${kind})
  if(none)
    set(count 0)
  endif()
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON configure ERROR_VARIABLE none GET "${json}" ${kind} ${i} configurePreset)
      if(none OR NOT configure STREQUAL CONFIGURE_PRESET)
        continue()
      endif()
      string(JSON name GET "${json}" ${kind} ${i} name)
      string(JSON configuration ERROR_VARIABLE none GET "${json}" ${kind} ${i} configuration)
      if(none)
        message(FATAL_ERROR "${kind}: ${name} names no configuration of ${CONFIGURE_PRESET}")
      endif()
      list(APPEND configurations "${configuration}")
    endforeach()
  endif()
  list(SORT configurations)
  if(NOT configurations STREQUAL expected)
    message(FATAL_ERROR "the ${kind} of ${CONFIGURE_PRESET} are for '${configurations}', not for "
                        "each of '${expected}'")
  endif()
  message("${CONFIGURE_PRESET}: ${kind} for ${configurations}")
endforeach()
