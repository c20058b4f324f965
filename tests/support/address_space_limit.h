#pragma once
// Whether an address-space limit set by this process holds (POSIX only).
#include <sys/resource.h>

// QEMU's user mode accepts an address-space limit and ignores it (the host's
// limit is what the process reads back); only a limit that holds can make
// an allocation or a thread start fail.
inline bool address_space_limit_holds() {
    rlimit saved{};
    if (getrlimit(RLIMIT_AS, &saved) != 0 || saved.rlim_cur == 0) return false;
    rlimit probe = saved;
    probe.rlim_cur = saved.rlim_cur - 1;
    if (setrlimit(RLIMIT_AS, &probe) != 0) return false;
    rlimit seen{};
    const bool read_back = getrlimit(RLIMIT_AS, &seen) == 0 && seen.rlim_cur == probe.rlim_cur;
    setrlimit(RLIMIT_AS, &saved);
    return read_back;
}
