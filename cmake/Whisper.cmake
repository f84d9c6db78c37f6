# Builds the whisper.cpp library (with ggml) from the pinned source that
# scripts/setup.sh unpacked, once per source version, in Release and for the
# CPU, into the dependency cache (the build tree is used as it is; nothing is installed), so that every build tree of ours (normal,
# sanitizers) shares it. Provides the imported targets talvinko::whisper and
# talvinko::parakeet (the library's second engine, on the same ggml).
set(TALVINKO_WHISPER_VERSION 1.9.1)
set(_src "${TALVINKO_DEPS_DIR}/whisper.cpp")
# The folder name changes with the set of targets built, so that trees of
# older revisions sharing the cache keep theirs.
set(_build "${TALVINKO_DEPS_DIR}/build/whisper-${TALVINKO_WHISPER_VERSION}-parakeet-noamx")
set(_stamp "${_build}/.talvinko-complete")

if(NOT EXISTS "${_src}/include/whisper.h")
  message(FATAL_ERROR "whisper.cpp source missing at ${_src}: run scripts/setup.sh first")
endif()

# ggml's AMX kernels (Xeon since Sapphire Rapids) crash in matrix products of
# quantised Parakeet models whose shapes they do not support (whisper.cpp
# 1.9.1); AVX-512 and VNNI stay. GCC's explicit -mno- options win over the
# -march=native that ggml adds.
set(_arch_flags "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(_arch_flags "-mno-amx-tile -mno-amx-int8 -mno-amx-bf16")
endif()

file(LOCK "${TALVINKO_DEPS_DIR}/whisper-build.lock" GUARD FILE TIMEOUT 1800)
if(NOT EXISTS "${_stamp}")
  message(STATUS "Building whisper.cpp ${TALVINKO_WHISPER_VERSION} (Release, CPU); this takes a few minutes once")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${_src}" -B "${_build}" -G Ninja
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_POSITION_INDEPENDENT_CODE=ON
      -DBUILD_SHARED_LIBS=OFF
      -DWHISPER_BUILD_TESTS=OFF -DWHISPER_BUILD_EXAMPLES=ON -DWHISPER_BUILD_SERVER=OFF
      -DWHISPER_SDL2=OFF -DWHISPER_CURL=OFF
      -DGGML_CUDA=OFF -DGGML_METAL=OFF -DGGML_VULKAN=OFF -DGGML_BLAS=OFF
      "-DCMAKE_C_FLAGS=${_arch_flags}" "-DCMAKE_CXX_FLAGS=${_arch_flags}"
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "configuring whisper.cpp failed (${_rc})")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build "${_build}" --target whisper parakeet
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "building whisper.cpp failed (${_rc})")
  endif()
  file(TOUCH "${_stamp}")
endif()
file(LOCK "${TALVINKO_DEPS_DIR}/whisper-build.lock" RELEASE)

find_package(OpenMP COMPONENTS C CXX)
find_package(Threads REQUIRED)

add_library(talvinko::whisper INTERFACE IMPORTED GLOBAL)
set(_libs "${_build}/src/libwhisper.a" "${_build}/ggml/src/libggml.a" "${_build}/ggml/src/libggml-cpu.a"
          "${_build}/ggml/src/libggml-base.a")
foreach(_l IN LISTS _libs)
  if(NOT EXISTS "${_l}")
    message(FATAL_ERROR "whisper.cpp library missing: ${_l} (delete ${_build} to rebuild)")
  endif()
endforeach()
target_link_libraries(talvinko::whisper INTERFACE ${_libs} Threads::Threads ${CMAKE_DL_LIBS} m)
if(OpenMP_CXX_FOUND)
  # Only whisper.cpp's library uses OpenMP; our code links its runtime but is
  # not compiled with -fopenmp (so that precompiled headers fit every target).
  target_link_libraries(talvinko::whisper INTERFACE $<LINK_ONLY:OpenMP::OpenMP_CXX>)
endif()
target_include_directories(talvinko::whisper SYSTEM INTERFACE "${_src}/include" "${_src}/ggml/include")
set(TALVINKO_WHISPER_CLI "${_build}/bin/whisper-cli" CACHE INTERNAL "whisper.cpp's own command-line tool")

add_library(talvinko::parakeet INTERFACE IMPORTED GLOBAL)
if(NOT EXISTS "${_build}/src/libparakeet.a")
  message(FATAL_ERROR "whisper.cpp library missing: ${_build}/src/libparakeet.a (delete ${_build} to rebuild)")
endif()
target_link_libraries(talvinko::parakeet INTERFACE "${_build}/src/libparakeet.a" talvinko::whisper)
set(TALVINKO_PARAKEET_CLI "${_build}/bin/parakeet-cli" CACHE INTERNAL "whisper.cpp's Parakeet command-line tool")
set(TALVINKO_PARAKEET_QUANTIZE "${_build}/bin/parakeet-quantize" CACHE INTERNAL
    "whisper.cpp's tool that quantises a Parakeet model file")

# whisper.cpp's own tools are only for the benchmarks and their forged models:
# built on demand through this target, under the same lock as the library.
add_custom_target(talvinko_whisper_tools
  COMMAND ${CMAKE_COMMAND} -DWHISPER_BUILD=${_build} -DLOCK=${TALVINKO_DEPS_DIR}/whisper-build.lock
          -P "${CMAKE_CURRENT_LIST_DIR}/BuildWhisperTools.cmake"
  BYPRODUCTS "${TALVINKO_WHISPER_CLI}" "${TALVINKO_PARAKEET_CLI}" "${TALVINKO_PARAKEET_QUANTIZE}"
  COMMENT "Building whisper.cpp's whisper-cli, parakeet-cli and parakeet-quantize"
  VERBATIM)
