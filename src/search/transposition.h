#pragma once
// The process-wide transposition table: open addressing over a 16-slot
// window plus an overflow slot, with ages and a periodic ageing pass.
#include <cstddef>
#include <cstdint>

struct TranspositionEntry {
    uint64_t key;
    uint16_t move;
    int16_t score;  // side to move's point of view
    uint8_t bound;  // 0 exact, 1 upper bound, 2 lower bound
    uint8_t depth;
    uint8_t age;  // 0 free; 12 when written
};
static_assert(sizeof(TranspositionEntry) == 16);

inline constexpr uint8_t BOUND_EXACT = 0;
inline constexpr uint8_t BOUND_UPPER = 1;
inline constexpr uint8_t BOUND_LOWER = 2;

// The table's state, written only by the functions below.
namespace transpositions {
extern TranspositionEntry* array;  // size slots
extern int32_t size;               // slots: the Hash option in MiB times 65,536
extern int32_t maintenance_freq;   // stores between two ageing passes: size / 24
extern int32_t put_counter;        // stores since the last ageing pass or clear
extern int32_t put_collisions;     // of those, stores that missed their natural slot
}  // namespace transpositions

// The Hash option in MiB: the table's size at load and the limits that
// transpositions_set_hash_size accepts.
inline constexpr long TT_DEFAULT_MIB = 128;
inline constexpr int32_t HASH_MIB_MIN = 1;
inline constexpr int32_t HASH_MIB_MAX = 32766;

// Allocates the default table at start-up (zeroed by the allocator); false
// when it cannot. Its memory is committed on a helper thread meanwhile.
bool transpositions_init();
// Returns once the table's memory is committed. A search waits here before
// its first probe; the other functions below wait for themselves.
void transpositions_wait_until_committed();
// Releases the table at exit.
void transpositions_free();
// Bytes of a table of mib MiB, reckoned in 64 bits; 0 when they do not fit
// an address space whose largest size is address_space (a 32-bit target's
// size_t cannot hold a table of 4096 MiB or more).
uint64_t transpositions_table_bytes(int32_t mib, uint64_t address_space = SIZE_MAX);
// Range-checked resize for the Hash option (fatal outside HASH_MIB_MIN ..
// HASH_MIB_MAX). False,
// with the old table kept as it was, when the new table cannot be had: its
// size does not fit address_space or the system refuses the memory. The new
// table's memory is committed before it returns.
bool transpositions_set_hash_size(int64_t mib, uint64_t address_space = SIZE_MAX);
// Empties every slot and restarts the count of stores towards the next ageing pass.
void transpositions_clear();
// Number of slots of the table.
int32_t transpositions_size();
// Starts loading the natural slot of key, ahead of its probe or store.
void transpositions_prefetch(uint64_t key);
// Stores a search result (score from the side to move's point of view) in the
// first slot of key's window that holds key or is old or free, else in the
// overflow slot; every maintenance_freq-th store runs an ageing pass first.
void transpositions_put(uint64_t key, uint8_t depth, int16_t score, uint16_t move, uint8_t bound);
// The entry holding key, or nullptr; a hit refreshes the entry's age.
TranspositionEntry* transpositions_probe(uint64_t key);
// One ageing pass: every entry ages by one, expired ones free their slot, and
// survivors move to the first free slot between their natural slot and theirs.
// Split over threads on a large table, with the same result.
void transpositions_maintenance();
// The process is ending: a pass running now, or started later, stops within
// a few thousand slots and leaves the table part aged.
void transpositions_quit();

// The table as it stands, for reading only (the diagnostics).
struct TranspositionView {
    const TranspositionEntry* slots;
    int32_t size;  // slots
};
// The table's slots and their number, as they are now.
TranspositionView transpositions_view();
// The slot where key's window starts.
uint32_t transpositions_natural_slot(uint64_t key);
// The slot a probe for key ends on: the one holding the key, else the first
// free slot of its window, else the overflow slot. Touches no age.
uint32_t transpositions_probe_slot(uint64_t key);
