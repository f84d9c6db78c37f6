# Sanitizer settings for running the build-asan tree's tests; sourced by
# scripts/test.sh and tests/desktop-env/repeat.sh.
_sanitizers="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# No strict_string_checks: libxkbcommon-x11 hands strndup unterminated
# buffers, which that option reports as overflows inside the system library.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$_sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset _sanitizers
