# Warnings are errors in our own code; third-party headers come in as SYSTEM.
function(talvinko_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations)
endfunction()
