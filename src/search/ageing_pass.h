#pragma once
// The ageing pass over the transposition table's slots, split over threads
// on a large table with the same result, byte for byte, as one thread
// walking the slots in order.
//
// Walking slot i touches only slots i - 16 .. i on the ring (an entry moves
// towards its natural slot, at most 16 behind it). So a part that begins at
// a slot b, where no surviving entry of slots b .. b + 15 has its natural
// slot before b, never touches a slot before b, and the part before it
// never touches b or beyond: the parts have disjoint slots and may run in
// any order. The first slots take entries from the table's last 16 across
// the wrap (and those are then walked once more, as the order has it), so
// the last 16 slots are walked alone, after every part.
#include <cstdint>

#include "search/transposition.h"

// At most this many parts per pass.
inline constexpr unsigned AGEING_PARTS_MAX = 8;

// Fills begins with the first slots of up to parts parts of a table of n
// slots (begins[0] = 0) and returns their number: a part boundary is the
// first clean slot at or after an even share of the table, and a share with
// no clean slot joins the part before it. No part is shorter than
// min_part_slots.
unsigned transpositions_pass_parts(const TranspositionEntry* slots, uint32_t n, unsigned parts, uint32_t min_part_slots,
                                   uint32_t* begins);
// One ageing pass over slots[0 .. n), split into parts as above, each part on
// a thread of its own (the calling thread among them; fewer when no more can
// be started). Ends early, leaving the table part aged, once the process has
// said that it is quitting.
void transpositions_age_slots(TranspositionEntry* slots, uint32_t n, unsigned threads, uint32_t min_part_slots);
// The process is ending: every pass running or to come stops within a few
// thousand slots (false again for the tests).
void transpositions_set_quitting(bool quitting);
