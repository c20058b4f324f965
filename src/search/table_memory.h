#pragma once
// Memory for the transposition table, taken straight from the operating
// system: its pages arrive zeroed, so neither start-up nor a resize clears
// the table by hand. The system backs a page with memory only at its first
// touch, which would make the first searches on a fresh table pay for every
// page they reach; the table commits its memory before it is used instead.
#include <cstddef>

// Whether the memory needs committing at all: a browser's memory is
// written already when it is handed out.
#ifdef __EMSCRIPTEN__
inline constexpr bool TABLE_MEMORY_NEEDS_COMMIT = false;
#else
inline constexpr bool TABLE_MEMORY_NEEDS_COMMIT = true;
#endif

// Zeroed memory of the given size, or nullptr when it cannot be had.
void* table_memory_allocate(size_t bytes);
// Backs every page of memory from table_memory_allocate now, by writing a
// zero (what the page holds) into each, split over up to threads threads
// (the calling thread among them; fewer when the system starts no more).
void table_memory_commit(void* memory, size_t bytes, unsigned threads);
// The threads worth committing a table with on this machine.
unsigned table_memory_commit_threads();
// Starts table_memory_commit on a helper thread and returns at once; nothing
// may read or write the memory until table_memory_wait_for_commit has
// returned. Commits on the calling thread when no helper can be started.
void table_memory_commit_in_background(void* memory, size_t bytes);
// Returns once the helper of table_memory_commit_in_background, if any, has
// finished (at once when none runs). Every user of the table comes through
// here first, and so does the release of its memory and the end of the
// process.
void table_memory_wait_for_commit();
// Gives back memory from table_memory_allocate (nullptr is ignored).
void table_memory_release(void* memory, size_t bytes);
