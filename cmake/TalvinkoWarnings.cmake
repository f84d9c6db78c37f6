# Warnings are errors in our own code; third-party headers come in as SYSTEM.
function(talvinko_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations)
  # In a batch GCC takes every source after the first for a header and warns
  # of a class whose member's type lives in that source's anonymous namespace.
  if(CMAKE_UNITY_BUILD)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()
