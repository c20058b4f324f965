#include "search/ageing_pass.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

namespace {
// The window and the overflow slot: an entry sits at most this far after
// its natural slot.
constexpr uint32_t REACH = 16;
// Slots between two looks at the quit flag.
constexpr uint32_t QUIT_CHECK_SLOTS = 4096;
// Slots tested together for a run that holds no entry: two cache lines.
constexpr uint32_t FREE_RUN = 8;

std::atomic<bool> quitting{false};

inline uint32_t natural_slot(uint64_t key, uint32_t n) { return static_cast<uint32_t>(key % n); }

// Ages slot i and moves a survivor to the first free slot from its natural
// slot on towards i.
inline void age_slot(TranspositionEntry* slots, uint32_t n, uint32_t i) {
    TranspositionEntry& e = slots[i];
    if (e.age == 0) return;
    if (--e.age == 0) return;  // expired; the other bytes stay
    for (uint32_t s = natural_slot(e.key, n); s != i; s = s + 1 == n ? 0 : s + 1) {
        if (slots[s].age == 0) {
            slots[s] = e;
            e.age = 0;
            return;
        }
    }
}

// Whether the run of slots from s on holds no entry. Walking a slot moves
// entries only into slots before it, so a run found free stays free until
// the walk has passed it.
inline bool run_is_free(const TranspositionEntry* s) {
    uint8_t ages = 0;
    for (uint32_t k = 0; k < FREE_RUN; ++k) ages |= s[k].age;
    return ages == 0;
}

void age_range(TranspositionEntry* slots, uint32_t n, uint32_t begin, uint32_t end) {
    static_assert(QUIT_CHECK_SLOTS % FREE_RUN == 0);
    for (uint32_t at = begin; at < end;) {
        if (quitting.load(std::memory_order_relaxed)) return;
        const uint32_t stop = end - at > QUIT_CHECK_SLOTS ? at + QUIT_CHECK_SLOTS : end;
        // A sparse table costs one test per run of free slots, not one per slot.
        while (stop - at >= FREE_RUN) {
            if (!run_is_free(slots + at)) {
                for (const uint32_t run_end = at + FREE_RUN; at < run_end; ++at) age_slot(slots, n, at);
            } else {
                at += FREE_RUN;
            }
        }
        for (; at < stop; ++at) age_slot(slots, n, at);
    }
}

// A part may begin at b when no entry that survives its ageing in slots
// b .. b + 15 belongs before b. These slots are still as the pass found
// them when their turn comes: entries move only into slots walked already.
// Returns b, or the slot after the entry that forbids it.
uint32_t clean_or_next(const TranspositionEntry* slots, uint32_t n, uint32_t b) {
    for (uint32_t i = b; i < b + REACH; ++i) {
        if (slots[i].age < 2) continue;
        const uint32_t natural = natural_slot(slots[i].key, n);
        if (natural < b || natural > i) return i + 1;
    }
    return b;
}

// The first clean slot in [from, limit), or limit when there is none.
uint32_t first_clean(const TranspositionEntry* slots, uint32_t n, uint32_t from, uint32_t limit) {
    uint32_t b = from;
    while (b < limit) {
        const uint32_t next = clean_or_next(slots, n, b);
        if (next == b) return b;
        b = next;
    }
    return limit;
}

bool start_thread(std::thread& thread, TranspositionEntry* slots, uint32_t n, uint32_t begin, uint32_t end) {
    try {
        thread = std::thread(age_range, slots, n, begin, end);
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
}  // namespace

unsigned transpositions_pass_parts(const TranspositionEntry* slots, uint32_t n, unsigned parts, uint32_t min_part_slots,
                                   uint32_t* begins) {
    begins[0] = 0;
    // Boundaries stay clear of the first slots, whose entries come from the
    // end across the wrap, and of the last 16, which are walked alone.
    const uint32_t first = REACH + 1;
    const uint32_t last = n > 3 * REACH ? n - 2 * REACH : 0;
    parts = std::clamp(parts, 1u, AGEING_PARTS_MAX);
    if (min_part_slots > 0) parts = std::min<uint64_t>(parts, std::max<uint64_t>(1, n / min_part_slots));
    unsigned count = 1;
    for (unsigned k = 1; k < parts; ++k) {
        const uint32_t share = static_cast<uint32_t>(uint64_t{n} * k / parts);
        const uint32_t next_share = static_cast<uint32_t>(uint64_t{n} * (k + 1) / parts);
        const uint32_t from = std::max({share, first, begins[count - 1] + min_part_slots});
        const uint32_t limit = std::min(next_share, last);
        const uint32_t b = first_clean(slots, n, from, limit);
        if (b < limit) begins[count++] = b;
    }
    return count;
}

void transpositions_age_slots(TranspositionEntry* slots, uint32_t n, unsigned threads, uint32_t min_part_slots) {
    if (n <= REACH) {
        age_range(slots, n, 0, n);
        return;
    }
    uint32_t begins[AGEING_PARTS_MAX + 1];
    const unsigned parts = transpositions_pass_parts(slots, n, threads, min_part_slots, begins);
    begins[parts] = n - REACH;

    // The parts have no slot in common, so the order in which they run, and
    // which thread runs which, does not matter.
    std::thread helpers[AGEING_PARTS_MAX];
    bool started[AGEING_PARTS_MAX] = {};
    for (unsigned k = 1; k < parts; ++k) started[k] = start_thread(helpers[k], slots, n, begins[k], begins[k + 1]);
    age_range(slots, n, begins[0], begins[1]);
    for (unsigned k = 1; k < parts; ++k) {
        if (!started[k]) age_range(slots, n, begins[k], begins[k + 1]);
    }
    for (unsigned k = 1; k < parts; ++k) {
        if (started[k]) helpers[k].join();
    }
    // Last, as in the order of one thread: they may hold entries from the
    // first slots now.
    age_range(slots, n, n - REACH, n);
}

void transpositions_set_quitting(bool on) { quitting.store(on, std::memory_order_relaxed); }
