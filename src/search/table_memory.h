#pragma once
// Memory for the transposition table, taken straight from the operating
// system: its pages arrive zeroed on first touch, so neither start-up nor a
// resize walks the whole table to clear it.
#include <cstddef>

// Zeroed memory of the given size, or nullptr when it cannot be had.
void* table_memory_allocate(size_t bytes);
// Gives back memory from table_memory_allocate (nullptr is ignored).
void table_memory_release(void* memory, size_t bytes);
