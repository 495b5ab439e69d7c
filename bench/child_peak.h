#pragma once

// Peak memory of one piece of work, measured in a child process: the child's peak resident set
// is the work's own and not what earlier iterations left in this process's heap.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace calvera::bench {

// Peak resident kilobytes of a child that runs `work`, or -1 when the child failed.
template <typename Work>
long child_peak_kib(Work&& work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool ok = work();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

}
