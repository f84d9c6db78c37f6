// Prints the wait policy that libgomp saw: the program's first thing is
// OpenMpWaitPolicy::ensurePassive, as in talvinko's main, and the process id
// shows that the fresh start replaced this process instead of forking.
#include "recognition/OpenMpWaitPolicy.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc > 1)
        std::printf("pid %d\n", static_cast<int>(::getpid()));
    // Whatever is buffered would be lost with the old process image.
    std::fflush(stdout);
    OpenMpWaitPolicy::ensurePassive(argv);
    const char* policy = std::getenv("OMP_WAIT_POLICY");
    std::printf("policy %s args %d\n", policy ? policy : "(none)", argc);
    return 0;
}
