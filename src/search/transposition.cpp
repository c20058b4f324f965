#include "search/transposition.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/require.h"
#include "search/ageing_pass.h"
#include "search/table_memory.h"

namespace transpositions {
TranspositionEntry* array = nullptr;
int32_t size = 0;
int32_t maintenance_freq = 0;
int32_t put_counter = 0;
int32_t put_collisions = 0;
}  // namespace transpositions

using transpositions::array;
using transpositions::maintenance_freq;
using transpositions::put_collisions;
using transpositions::put_counter;
using transpositions::size;

namespace {
constexpr int32_t ENTRIES_PER_MIB = 65536;
// A key lives in its natural slot or one of the 15 after it (the window),
// or else in the overflow slot right behind the window.
constexpr int32_t WINDOW = 16;
// An entry this old (or free) gives way to a new store.
constexpr uint8_t AGE_REPLACEABLE = 3;
constexpr uint8_t AGE_WRITTEN = 12;
// A hit adds 2 only up to this age, so a refreshed entry never exceeds 13.
constexpr uint8_t AGE_REFRESH_LIMIT = 11;
// The ageing pass splits over threads, each part a few milliseconds' walk at
// least; a browser's threads come from a fixed pool that the search
// already draws on, so there it walks alone.
#ifdef __EMSCRIPTEN__
constexpr bool PASS_THREADS = false;
#else
constexpr bool PASS_THREADS = true;
#endif
constexpr uint32_t PASS_PART_SLOTS_MIN = 1u << 20;

// The remainder is taken on the full unsigned key: size is a multiple of
// 65,536 but in general not a power of two, so no mask will do.
inline uint32_t natural_slot(uint64_t key) { return static_cast<uint32_t>(key % static_cast<uint64_t>(size)); }

// Slot s + 1 follows slot s and slot 0 follows the last one; steps stay
// below 17, far less than the smallest table.
inline uint32_t ring_next(uint32_t slot, uint32_t steps) {
    const uint32_t s = slot + steps;
    return s >= static_cast<uint32_t>(size) ? s - static_cast<uint32_t>(size) : s;
}

size_t table_bytes(int32_t entries) { return static_cast<size_t>(entries) * sizeof(TranspositionEntry); }

TranspositionEntry* allocate_table(int32_t entries) {
    return static_cast<TranspositionEntry*>(table_memory_allocate(table_bytes(entries)));
}

void release_table(TranspositionEntry* table, int32_t entries) { table_memory_release(table, table_bytes(entries)); }

// Puts a freshly allocated (zeroed) table of the given size in place of the old one.
void install_table(TranspositionEntry* table, int32_t entries) {
    release_table(array, size);
    array = table;
    size = entries;
    maintenance_freq = size / 24;
    put_counter = 0;
    put_collisions = 0;
}
}  // namespace

int32_t transpositions_size() { return size; }

TranspositionView transpositions_view() {
    // A reader must not see the default table while its helper still commits it.
    table_memory_wait_for_commit();
    return TranspositionView{array, size};
}

uint32_t transpositions_natural_slot(uint64_t key) { return natural_slot(key); }

uint32_t transpositions_probe_slot(uint64_t key) {
    table_memory_wait_for_commit();
    const uint32_t natural = natural_slot(key);
    for (uint32_t i = 0; i < WINDOW; ++i) {
        const uint32_t s = ring_next(natural, i);
        if (array[s].key == key || array[s].age == 0) return s;
    }
    return ring_next(natural, WINDOW);
}

void transpositions_prefetch(uint64_t key) { __builtin_prefetch(&array[natural_slot(key)]); }

bool transpositions_init() {
    const int32_t entries = static_cast<int32_t>(TT_DEFAULT_MIB) * ENTRIES_PER_MIB;
    TranspositionEntry* table = allocate_table(entries);
    if (table == nullptr) return false;
    table_memory_wait_for_commit();
    install_table(table, entries);
    // Off the command thread, so that "uci" is answered at once; the first
    // user of the table waits for it.
    table_memory_commit_in_background(array, table_bytes(size));
    return true;
}

void transpositions_wait_until_committed() { table_memory_wait_for_commit(); }

void transpositions_free() {
    table_memory_wait_for_commit();
    release_table(array, size);
    array = nullptr;
    size = 0;
}

uint64_t transpositions_table_bytes(int32_t mib, uint64_t address_space) {
    const uint64_t bytes = static_cast<uint64_t>(mib) * ENTRIES_PER_MIB * sizeof(TranspositionEntry);
    return bytes <= address_space ? bytes : 0;
}

bool transpositions_set_hash_size(int64_t mib, uint64_t address_space) {
    // The option is a 32-bit value; the messages show its unsigned reading.
    const int32_t value = static_cast<int32_t>(mib);
    const unsigned long shown = static_cast<uint32_t>(value);
    require(value <= HASH_MIB_MAX, "hash size was too big %lu vs max %d\n", shown, HASH_MIB_MAX);
    require(value >= HASH_MIB_MIN, "hash size was too small %lu vs min %d\n", shown, HASH_MIB_MIN);

    // A size that the address space cannot hold would wrap in size_t to a
    // smaller block than the slots the table goes on to index.
    if (transpositions_table_bytes(value, address_space) == 0) return false;
    const int32_t entries = value * ENTRIES_PER_MIB;
    // The new table comes first, so a failed allocation leaves the old one
    // (and its results) in place.
    TranspositionEntry* table = allocate_table(entries);
    if (table == nullptr) return false;
    table_memory_wait_for_commit();
    install_table(table, entries);
    // Committed after the old table is gone, so the two never hold memory
    // at once; the command waits for it, as the next search would.
    table_memory_commit(array, table_bytes(size), table_memory_commit_threads());
    return true;
}

void transpositions_clear() {
    table_memory_wait_for_commit();
    std::memset(static_cast<void*>(array), 0, table_bytes(size));
    put_counter = 0;
    put_collisions = 0;
}

void transpositions_put(uint64_t key, uint8_t depth, int16_t score, uint16_t move, uint8_t bound) {
    if (++put_counter == maintenance_freq) transpositions_maintenance();

    const uint32_t natural = natural_slot(key);
    uint32_t target = ring_next(natural, WINDOW);
    for (uint32_t i = 0; i < WINDOW; ++i) {
        const uint32_t s = ring_next(natural, i);
        if (array[s].key == key || array[s].age <= AGE_REPLACEABLE) {
            target = s;
            break;
        }
    }
    if (target != natural) ++put_collisions;

    // A store always replaces: depth and bound of what was there do not count.
    TranspositionEntry& e = array[target];
    e.key = key;
    e.move = move;
    e.score = score;
    e.bound = bound;
    e.depth = depth;
    e.age = AGE_WRITTEN;
}

TranspositionEntry* transpositions_probe(uint64_t key) {
    const uint32_t natural = natural_slot(key);
    TranspositionEntry* found = nullptr;
    for (uint32_t i = 0; i < WINDOW; ++i) {
        TranspositionEntry& e = array[ring_next(natural, i)];
        // The key decides alone: an expired slot still answers for its key.
        if (e.key == key) {
            found = &e;
            break;
        }
        if (e.age == 0) return nullptr;
    }
    if (found == nullptr) {
        TranspositionEntry& overflow = array[ring_next(natural, WINDOW)];
        if (overflow.key != key) return nullptr;
        found = &overflow;
    }
    if (found->age <= AGE_REFRESH_LIMIT) found->age += 2;
    return found;
}

void transpositions_maintenance() {
    table_memory_wait_for_commit();
    transpositions_age_slots(array, static_cast<uint32_t>(size), PASS_THREADS ? table_memory_commit_threads() : 1,
                             PASS_PART_SLOTS_MIN);
    put_counter = 0;
    put_collisions = 0;
}

void transpositions_quit() { transpositions_set_quitting(true); }
