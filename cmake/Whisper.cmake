# Builds the whisper.cpp library (with ggml) from the pinned source that
# scripts/setup.sh unpacked, once per source version, in Release and for the
# CPU, into the dependency cache (the build tree is used as it is; nothing is
# installed), so that every build tree of ours (normal, sanitizers) shares it.
# Provides the imported targets talvinko::whisper and talvinko::parakeet (the
# library's second engine, on the same ggml), and whisper.cpp's own tools for
# the benchmarks, the forged models and the recognition server's tests.
#
# ggml's compute kernels are not built for the building machine's processor:
# each x86-64 level gets a CPU backend of its own (ggml's loadable CPU
# variants), and the program loads the best one for the processor it runs on
# (ComputeBackend). Everything else, ggml's base included, stays at the
# distribution's baseline, so the package runs on any x86-64-v2 processor.
set(TALVINKO_WHISPER_VERSION 1.9.1)
set(_src "${TALVINKO_DEPS_DIR}/whisper.cpp")
# The folder name changes with the set of targets built, so that trees of
# older revisions sharing the cache keep theirs.
set(_build "${TALVINKO_DEPS_DIR}/build/whisper-${TALVINKO_WHISPER_VERSION}-cpu-variants")
set(_stamp "${_build}/.talvinko-complete")
# whisper.cpp puts its shared libraries, the CPU variants and its tools here.
set(_bin "${_build}/bin")

if(NOT EXISTS "${_src}/include/whisper.h")
  message(FATAL_ERROR "whisper.cpp source missing at ${_src}: run scripts/setup.sh first")
endif()

# ggml's AMX kernels (Xeon since Sapphire Rapids) crash in matrix products of
# quantised Parakeet models whose shapes they do not support (whisper.cpp
# 1.9.1): the one variant with AMX is left out, and such a processor gets the
# next best (AVX-512 with VNNI and BF16).
set(_left_out_variants sapphirerapids)

file(LOCK "${TALVINKO_DEPS_DIR}/whisper-build.lock" GUARD FILE TIMEOUT 1800)
if(NOT EXISTS "${_stamp}")
  message(STATUS "Building whisper.cpp ${TALVINKO_WHISPER_VERSION} (Release, CPU variants); this takes a few minutes once")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${_src}" -B "${_build}" -G Ninja
      -DCMAKE_BUILD_TYPE=Release
      -DBUILD_SHARED_LIBS=ON
      -DGGML_NATIVE=OFF -DGGML_BACKEND_DL=ON -DGGML_CPU_ALL_VARIANTS=ON
      -DWHISPER_BUILD_TESTS=OFF -DWHISPER_BUILD_EXAMPLES=ON -DWHISPER_BUILD_SERVER=ON
      -DWHISPER_SDL2=OFF -DWHISPER_CURL=OFF
      -DGGML_CUDA=OFF -DGGML_METAL=OFF -DGGML_VULKAN=OFF -DGGML_BLAS=OFF
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "configuring whisper.cpp failed (${_rc})")
  endif()
  # The tools come with the libraries: building them later would build the
  # left-out variant again (ggml depends on every variant).
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build "${_build}"
      --target whisper parakeet whisper-cli whisper-server parakeet-cli parakeet-quantize
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "building whisper.cpp failed (${_rc})")
  endif()
  foreach(_variant IN LISTS _left_out_variants)
    file(REMOVE "${_bin}/libggml-cpu-${_variant}.so")
  endforeach()
  file(TOUCH "${_stamp}")
endif()
file(LOCK "${TALVINKO_DEPS_DIR}/whisper-build.lock" RELEASE)

# The CPU variants the program chooses from, installed beside the libraries.
file(GLOB TALVINKO_GGML_CPU_VARIANTS "${_bin}/libggml-cpu-*.so")
if(NOT TALVINKO_GGML_CPU_VARIANTS)
  message(FATAL_ERROR "whisper.cpp's CPU variants missing in ${_bin} (delete ${_build} to rebuild)")
endif()
set(TALVINKO_GGML_CPU_VARIANTS "${TALVINKO_GGML_CPU_VARIANTS}" CACHE INTERNAL "ggml's CPU backends, one per x86-64 level")
set(TALVINKO_WHISPER_LIBRARY_DIR "${_bin}" CACHE INTERNAL "whisper.cpp's shared libraries and ggml's CPU variants")

find_package(OpenMP COMPONENTS C CXX)
find_package(Threads REQUIRED)

add_library(talvinko::whisper INTERFACE IMPORTED GLOBAL)
set(_libs "${_bin}/libwhisper.so" "${_bin}/libggml.so" "${_bin}/libggml-base.so")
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
set(TALVINKO_WHISPER_CLI "${_bin}/whisper-cli" CACHE INTERNAL "whisper.cpp's own command-line tool")
set(TALVINKO_WHISPER_SERVER "${_bin}/whisper-server" CACHE INTERNAL "whisper.cpp's recognition server")

add_library(talvinko::parakeet INTERFACE IMPORTED GLOBAL)
if(NOT EXISTS "${_bin}/libparakeet.so")
  message(FATAL_ERROR "whisper.cpp library missing: ${_bin}/libparakeet.so (delete ${_build} to rebuild)")
endif()
target_link_libraries(talvinko::parakeet INTERFACE "${_bin}/libparakeet.so" talvinko::whisper)
set(TALVINKO_PARAKEET_CLI "${_bin}/parakeet-cli" CACHE INTERNAL "whisper.cpp's Parakeet command-line tool")
set(TALVINKO_PARAKEET_QUANTIZE "${_bin}/parakeet-quantize" CACHE INTERNAL
    "whisper.cpp's tool that quantises a Parakeet model file")
