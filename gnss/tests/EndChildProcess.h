// Ends a helper program a test started (str2str as a caster) and reaps it.
// Killed outright: str2str can hang in its own shutdown while a client is
// still connected, and a test's caster has nothing to save.
#pragma once

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

inline void EndChildProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}
