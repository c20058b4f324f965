#pragma once
// The state that a search shares with the threads around it and with the
// levels of its own tree. Every shared value is a single atomic written
// with atomic stores or exchanges; nothing here is guarded by a lock.
#include <atomic>
#include <cstdint>

// Nodes of the current iteration, plus one: the root search sets it to 1 at
// every iteration's start, every node and quiescence node adds one. Read by
// the reports and the "info" command.
extern std::atomic<uint64_t> node_count;

// True from the moment a starter launches a search until the search has
// ended and cleared it, just before its answer; false at start-up.
extern std::atomic<bool> async_is_currently_searching;

// The stop request. Cleared by a search's start and end; set by "stop", the
// timers and "ponderhit". The search reads it between moves.
extern std::atomic<bool> async_is_stop_command_given;

// History index of the root of the search running on this thread, set by
// the root search; the ply from the root is the ring distance from it.
extern constinit thread_local uint8_t search_root_history_index;

// Distance from the root beyond which the node search no longer extends and
// the quiescence search stops following checks, so that no path comes near
// the 256 entries of the history ring.
inline constexpr int SEARCH_MAX_PLY = 200;
