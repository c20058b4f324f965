#include "search/transposition.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/piece_letters.h"
#include "board/require.h"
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
constexpr int32_t HASH_MIB_MAX = 32766;
constexpr int32_t HASH_MIB_MIN = 1;
// A key lives in its natural slot or one of the 15 after it (the window),
// or else in the overflow slot right behind the window.
constexpr int32_t WINDOW = 16;
// An entry this old (or free) gives way to a new store.
constexpr uint8_t AGE_REPLACEABLE = 3;
constexpr uint8_t AGE_WRITTEN = 12;
// A hit adds 2 only up to this age, so a refreshed entry never exceeds 13.
constexpr uint8_t AGE_REFRESH_LIMIT = 11;

// The remainder is taken on the full unsigned key: size is a multiple of
// 65,536 but in general not a power of two, so no mask will do.
inline uint32_t natural_slot(uint64_t key) { return static_cast<uint32_t>(key % static_cast<uint64_t>(size)); }

// Slot s + 1 follows slot s and slot 0 follows the last one; steps stay
// below 17, far less than the smallest table.
inline uint32_t ring_next(uint32_t slot, uint32_t steps) {
    const uint32_t s = slot + steps;
    return s >= static_cast<uint32_t>(size) ? s - static_cast<uint32_t>(size) : s;
}

// Any slot number, however far outside the table, taken onto the ring.
inline uint32_t ring_wrap(long long slot) {
    long long s = slot % size;
    if (s < 0) s += size;
    return static_cast<uint32_t>(s);
}

// The slot a probe for key ends on: the one holding the key, else the
// first free slot of the window, else the overflow slot. Touches no age.
uint32_t probe_slot(uint64_t key) {
    const uint32_t natural = natural_slot(key);
    for (uint32_t i = 0; i < WINDOW; ++i) {
        const uint32_t s = ring_next(natural, i);
        if (array[s].key == key || array[s].age == 0) return s;
    }
    return ring_next(natural, WINDOW);
}

TranspositionEntry* allocate_table(int32_t entries) {
    return static_cast<TranspositionEntry*>(
        table_memory_allocate(static_cast<size_t>(entries) * sizeof(TranspositionEntry)));
}

void release_table(TranspositionEntry* table, int32_t entries) {
    table_memory_release(table, static_cast<size_t>(entries) * sizeof(TranspositionEntry));
}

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

void transpositions_prefetch(uint64_t key) { __builtin_prefetch(&array[natural_slot(key)]); }

bool transpositions_init() {
    const int32_t entries = static_cast<int32_t>(TT_DEFAULT_MIB) * ENTRIES_PER_MIB;
    TranspositionEntry* table = allocate_table(entries);
    if (table == nullptr) return false;
    install_table(table, entries);
    return true;
}

void transpositions_free() {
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
    require(value > 0, "hash size was too small %lu vs min %d\n", shown, HASH_MIB_MIN);

    // A size that the address space cannot hold would wrap in size_t to a
    // smaller block than the slots the table goes on to index.
    if (transpositions_table_bytes(value, address_space) == 0) return false;
    const int32_t entries = value * ENTRIES_PER_MIB;
    // The new table comes first, so a failed allocation leaves the old one
    // (and its results) in place.
    TranspositionEntry* table = allocate_table(entries);
    if (table == nullptr) return false;
    install_table(table, entries);
    return true;
}

void transpositions_clear() {
    std::memset(static_cast<void*>(array), 0, static_cast<size_t>(size) * sizeof(TranspositionEntry));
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
    const uint32_t n = static_cast<uint32_t>(size);
    for (uint32_t i = 0; i < n; ++i) {
        TranspositionEntry& e = array[i];
        if (e.age == 0) continue;
        if (--e.age == 0) continue;  // expired; the other bytes stay

        // Move the survivor to the first free slot between its natural slot
        // and here, so later probes walk less and stop at no gap before it.
        const uint32_t natural = natural_slot(e.key);
        for (uint32_t s = natural; s != i; s = ring_next(s, 1)) {
            if (array[s].age == 0) {
                array[s] = e;
                e.age = 0;
                break;
            }
        }
    }
    put_counter = 0;
    put_collisions = 0;
}

void transpositions_status() {
    long long used = 0;
    long long at_natural = 0;
    long long distance_sum = 0;
    long long distance_max = 0;
    long long age_sum = 0;
    for (int32_t i = 0; i < size; ++i) {
        const TranspositionEntry& e = array[i];
        if (e.age == 0) continue;
        ++used;
        age_sum += e.age;
        const long long natural = natural_slot(e.key);
        if (natural == i) {
            ++at_natural;
            continue;
        }
        const long long distance = ring_wrap(i - natural);
        distance_sum += distance;
        if (distance > distance_max) distance_max = distance;
    }

    const long long entries_pct = used / (size / 100);
    // Below 100 used slots the divisor used / 100 would be 0.
    long long natural_pct = 0;
    if (used >= 100) natural_pct = at_natural / (used / 100);
    else if (used > 0) natural_pct = at_natural * 100 / used;
    const long long offset_avg = used > 0 ? distance_sum / used : 0;
    const long long age_avg = used > 0 ? age_sum / used : 0;

    std::printf("entries = %d/%d (%d%%)\n", static_cast<int>(used), size, static_cast<int>(entries_pct));
    std::printf("natural = %d/%d (%d%%)\n", static_cast<int>(at_natural), static_cast<int>(used),
                static_cast<int>(natural_pct));
    std::printf("average offset = %d, largest = %d\n", static_cast<int>(offset_avg), static_cast<int>(distance_max));
    std::printf("average age = %d\n", static_cast<int>(age_avg));
}

void transpositions_print_line(int index) {
    // Slot numbers exist only inside the table.
    if (index < 0 || index >= size) return;
    const TranspositionEntry& e = array[index];
    const int natural = static_cast<int>(natural_slot(e.key));
    const char status = e.depth == 0 ? ' ' : (e.age > 0 ? 'A' : 'O');
    const char at_home = e.age > 0 && natural == index ? 'N' : ' ';
    std::printf("[ %c %c | i: %6d | nat: %6d | age: %7d | d: %2d | ", status, at_home, index, natural, e.age, e.depth);
    std::printf(" | hash: %20llu] ", static_cast<unsigned long long>(e.key));
    const uint16_t m = e.move;
    std::printf("%c%c%c%c", 'a' + (m & 7), '1' + ((m >> 3) & 7), 'a' + ((m >> 6) & 7), '1' + ((m >> 9) & 7));
    const char promotion = promotion_letter((m >> 12) & 7);
    if (promotion != 0) std::printf("%c", promotion);
    std::printf(" eval %d\n", e.score);
}

void transpositions_print_bucket(uint64_t key, int64_t offset) {
    // Wrapping the offset first keeps the sum far from overflow for any offset.
    const long long centre = static_cast<long long>(probe_slot(key)) + ring_wrap(offset);
    for (long long d = -4; d <= 4; ++d) {
        if (d == 0) std::printf("*\n");
        transpositions_print_line(static_cast<int>(ring_wrap(centre + d)));
        if (d == 0) std::printf("*\n");
    }
}
