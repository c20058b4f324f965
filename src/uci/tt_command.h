#pragma once
// The transposition table's dumps for the "tt" command; only while no search runs.
#include <cstdint>

// Prints the four summary lines: slots used, at their natural slot, offsets, ages.
void transpositions_status();
// Prints slot index as one line; nothing for an index outside the table.
void transpositions_print_line(int index);
// Prints the nine slots around the slot a probe for key ends on, moved by offset.
void transpositions_print_bucket(uint64_t key, int64_t offset);
