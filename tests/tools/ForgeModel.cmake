# talvinko_forge_model(<target> OUTPUT <file> TEXT <words> [N_STATE n] [N_HEAD n] [N_LAYER n] [SEED n]
#                      [N_AUDIO_CTX n])
#
# Forges a small ggml Whisper model at build time (tests/tools/forge_model.py)
# that whisper.cpp loads and runs and that says exactly TEXT for any audio and
# any initial prompt. <target> builds the file; add it as a dependency of the
# test or benchmark that reads it. Defaults: 64 states, 2 heads, 1 layer (the
# smallest that keeps tests quick); N_STATE 384 N_HEAD 6 N_LAYER 4 is tiny.
# N_AUDIO_CTX (default 1500, whisper's 30 s window) below 1500 makes a model
# that encodes only the first N_AUDIO_CTX / 50 seconds of each window: for
# clips shorter than that, where a whole window costs too much (emulated
# processors).
include_guard(GLOBAL)

# python3-numpy is a Debian package: use the system interpreter, not one
# that a version manager put first on PATH.
find_program(TALVINKO_FORGE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TALVINKO_FORGE_PYTHON)
  find_program(TALVINKO_FORGE_PYTHON NAMES python3 REQUIRED)
endif()
# A cache entry, so that every directory sees it past the include guard.
set(TALVINKO_FORGE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/forge_model.py" CACHE INTERNAL "")

function(talvinko_forge_model target)
  cmake_parse_arguments(F "" "OUTPUT;TEXT;N_STATE;N_HEAD;N_LAYER;SEED;N_AUDIO_CTX" "" ${ARGN})
  if(NOT F_OUTPUT OR NOT DEFINED F_TEXT)
    message(FATAL_ERROR "talvinko_forge_model(${target}): OUTPUT and TEXT are required")
  endif()
  foreach(_arg N_STATE:64 N_HEAD:2 N_LAYER:1 SEED:0 N_AUDIO_CTX:1500)
    string(REPLACE ":" ";" _pair "${_arg}")
    list(GET _pair 0 _name)
    list(GET _pair 1 _default)
    if(NOT DEFINED F_${_name})
      set(F_${_name} ${_default})
    endif()
  endforeach()
  add_custom_command(
    OUTPUT "${F_OUTPUT}"
    COMMAND "${TALVINKO_FORGE_PYTHON}" "${TALVINKO_FORGE_SCRIPT}" -o "${F_OUTPUT}"
            --n-state ${F_N_STATE} --n-head ${F_N_HEAD} --n-layer ${F_N_LAYER} --seed ${F_SEED}
            --n-audio-ctx ${F_N_AUDIO_CTX} --mode text --text "${F_TEXT}"
    DEPENDS "${TALVINKO_FORGE_SCRIPT}"
    COMMENT "Forging Whisper model ${F_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS "${F_OUTPUT}")
endfunction()

# talvinko_forge_parakeet_model(<target> OUTPUT <file> TEXT <words> [SIZE test|v3] [SEED n]
#                               [PIECE_DURATION n] [QUANTIZE q8_0|q4_0|q4_k])
#
# Forges a ggml Parakeet TDT model (tests/tools/forge_parakeet.py) that
# whisper.cpp's parakeet library loads and runs and that says exactly TEXT for
# any audio. SIZE test (default) keeps tests quick; v3 has the real model's
# dimensions (a 1.2 GB f16 file). QUANTIZE q8_0 writes what the library's
# parakeet-quantize makes of the f16 forge, byte for byte, without building
# that tool; the other types run the tool itself, as the published files were
# made.
set(TALVINKO_FORGE_PARAKEET_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/forge_parakeet.py" CACHE INTERNAL "")

function(talvinko_forge_parakeet_model target)
  cmake_parse_arguments(F "" "OUTPUT;TEXT;SIZE;SEED;PIECE_DURATION;QUANTIZE" "" ${ARGN})
  # An empty TEXT (a model that hears nothing) leaves F_TEXT undefined.
  if(NOT F_OUTPUT OR NOT "TEXT" IN_LIST ARGN)
    message(FATAL_ERROR "talvinko_forge_parakeet_model(${target}): OUTPUT and TEXT are required")
  endif()
  foreach(_arg SIZE:test SEED:0 PIECE_DURATION:1)
    string(REPLACE ":" ";" _pair "${_arg}")
    list(GET _pair 0 _name)
    list(GET _pair 1 _default)
    if(NOT DEFINED F_${_name})
      set(F_${_name} ${_default})
    endif()
  endforeach()
  set(_forge "${TALVINKO_FORGE_PYTHON}" "${TALVINKO_FORGE_PARAKEET_SCRIPT}" ${F_SIZE} --seed ${F_SEED}
             --piece-duration ${F_PIECE_DURATION} "--text=${F_TEXT}")
  if(F_QUANTIZE STREQUAL "q8_0")
    add_custom_command(
      OUTPUT "${F_OUTPUT}"
      COMMAND ${_forge} --q8_0 -o "${F_OUTPUT}"
      DEPENDS "${TALVINKO_FORGE_PARAKEET_SCRIPT}"
      COMMENT "Forging Parakeet model ${F_OUTPUT} (q8_0)"
      VERBATIM)
  elseif(F_QUANTIZE)
    set(_f16 "${F_OUTPUT}.f16")
    add_custom_command(
      OUTPUT "${F_OUTPUT}"
      COMMAND ${_forge} --f16 -o "${_f16}"
      COMMAND "${TALVINKO_PARAKEET_QUANTIZE}" "${_f16}" "${F_OUTPUT}" ${F_QUANTIZE}
      COMMAND ${CMAKE_COMMAND} -E rm -f "${_f16}"
      DEPENDS "${TALVINKO_FORGE_PARAKEET_SCRIPT}" "${TALVINKO_PARAKEET_QUANTIZE}"
      COMMENT "Forging Parakeet model ${F_OUTPUT} (${F_QUANTIZE})"
      VERBATIM)
  else()
    add_custom_command(
      OUTPUT "${F_OUTPUT}"
      COMMAND ${_forge} -o "${F_OUTPUT}"
      DEPENDS "${TALVINKO_FORGE_PARAKEET_SCRIPT}"
      COMMENT "Forging Parakeet model ${F_OUTPUT}"
      VERBATIM)
  endif()
  add_custom_target(${target} DEPENDS "${F_OUTPUT}")
endfunction()
