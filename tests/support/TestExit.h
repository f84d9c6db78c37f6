#pragma once

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Ends a test program without unloading its libraries. Qt Multimedia 6.4
// tears its PulseAudio engine down when the library is unloaded while the
// engine's mainloop thread may still dispatch a reply: libpulse then aborts
// or crashes after every test passed. The leak check that would run at exit
// runs here instead.
[[noreturn]] inline void exitWithoutTeardown(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
