#pragma once
// Standard output is shared by the command thread and the search thread.
// A line written with several prints is held whole under the stream's own
// lock, so the two threads' lines never interleave. The lock is recursive
// for its holder; whoever holds it must not wait for the other thread.
#include <cstdio>

struct OutputLock {
#ifdef _WIN32
    OutputLock() { _lock_file(stdout); }
    ~OutputLock() { _unlock_file(stdout); }
#else
    OutputLock() { flockfile(stdout); }
    ~OutputLock() { funlockfile(stdout); }
#endif
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
};
