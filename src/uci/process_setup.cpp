#include "uci/process_setup.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h first: timeapi.h builds on its types.
#include <windows.h>

#include <timeapi.h>

namespace {
// The scheduler tick is about 15.6 ms by default: a short budget or the stop
// timer's sleep would round up to it.
constexpr UINT TIMER_RESOLUTION_MS = 1;
bool timer_resolution_set = false;
}  // namespace

void process_setup() {
    // Text mode would write every "\n" as "\r\n", drop CRs from the input and
    // end it at a Ctrl-Z byte.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    timer_resolution_set = timeBeginPeriod(TIMER_RESOLUTION_MS) == TIMERR_NOERROR;
}

void process_teardown() {
    if (timer_resolution_set) timeEndPeriod(TIMER_RESOLUTION_MS);
    timer_resolution_set = false;
}

#else
// POSIX streams carry bytes unchanged and sleeps are already fine-grained.
void process_setup() {}
void process_teardown() {}
#endif
