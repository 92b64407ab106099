// Runs a piece of a benchmark's work in a child process forked for it
// alone, so that it meets what a user's first run meets: memory the process
// has never touched (on a virtual machine the dearest part of a large read
// or open) and no earlier run's caches in the process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// What one fresh process measured and saw; sent back through a pipe, so it
// holds no pointers.
struct FreshResult {
    double seconds = 0.0;
    long count = 0; // what the work made or read, for the caller's check
    long extra = 0;
    long setupMicros = 0; // time taken before the measured work, reported apart
    long pageFaults = 0; // fresh pages the measured work touched, when the work counts them
    char error[160] = {};
};

// The pages this process has been handed so far (minor faults): the same
// from run to run for the same work, where the time they cost is not.
inline long PageFaultsSoFar()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

template <class Work> FreshResult RunInFreshProcess(Work work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    std::fflush(nullptr);
    // The memory this process freed goes back to the system first: left in
    // its heap, the child would be handed those pages shared with this
    // process and copy each on its first write, a 4 KB fault at a time,
    // where a started program is given fresh pages (and huge pages where
    // it asks for them).
    ::malloc_trim(0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const FreshResult result = work();
        const ssize_t written = ::write(fds[1], &result, sizeof result);
        ::_exit(written == ssize_t(sizeof result) ? 0 : 1);
    }
    ::close(fds[1]);
    FreshResult result;
    const ssize_t got = ::read(fds[0], &result, sizeof result);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got != ssize_t(sizeof result))
        std::snprintf(result.error, sizeof result.error, "the child process ended without a result");
    return result;
}
