# cmake -DWHISPER_BUILD=<dir> -DLOCK=<file> -P BuildWhisperTools.cmake
# Builds whisper.cpp's command-line tools in its shared build folder, holding
# the lock that keeps two build trees from running in that folder at once.
file(LOCK "${LOCK}" GUARD PROCESS TIMEOUT 1800)
execute_process(
  COMMAND ${CMAKE_COMMAND} --build "${WHISPER_BUILD}" --target whisper-cli parakeet-cli parakeet-quantize
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "building whisper.cpp's tools failed (${_rc})")
endif()
