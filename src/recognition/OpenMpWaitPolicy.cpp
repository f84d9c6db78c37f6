#include "OpenMpWaitPolicy.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace OpenMpWaitPolicy {

void ensurePassive(char* argv[])
{
    if (std::getenv(variable) != nullptr)
        return;
    if (::setenv(variable, "PASSIVE", 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Still here: the new start failed, and this process goes on with
    // spinning workers.
    std::perror("OpenMpWaitPolicy: restart with OMP_WAIT_POLICY=PASSIVE failed");
}

} // namespace OpenMpWaitPolicy
