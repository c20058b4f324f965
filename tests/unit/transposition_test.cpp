#include "search/transposition.h"

#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h first: psapi.h builds on its types.
#include <windows.h>

#include <psapi.h>
#else
#include <sys/mman.h>
#include <sys/resource.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "search/ageing_pass.h"
#include "search/async.h"
#include "search/table_memory.h"
#include "uci/commands.h"
#include "uci/tt_command.h"
#include "uci/uci.h"

#include "captured_output.h"
#include "fatal_exit.h"
#include "state_guard.h"
#ifndef _WIN32
#include "address_space_limit.h"
#endif

// The table's own slots, read and set directly to build each case.
using transpositions::array;
using transpositions::maintenance_freq;
using transpositions::put_collisions;
using transpositions::put_counter;
using transpositions::size;

#if defined(__SANITIZE_ADDRESS__)
// The table's allocation failure path needs calloc to answer nullptr, as the
// C library does, instead of the sanitizer ending the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {
constexpr int32_t SLOTS = 65536;  // the table of Hash 1

// A key whose natural slot is slot; k tells apart keys of the same slot.
uint64_t key_at(uint32_t slot, uint64_t k = 1) { return slot + k * SLOTS; }
uint32_t ring(long long slot) { return static_cast<uint32_t>(((slot % SLOTS) + SLOTS) % SLOTS); }

// The slot number of a one-slot line, or -1 for the star lines.
int slot_of_line(const std::string& line) {
    if (line == "*") return -1;
    const size_t at = line.find("i: ");
    return at == std::string::npos ? -2 : std::atoi(line.c_str() + at + 3);
}

using TranspositionTest = GuardedTest;

TEST_F(TranspositionTest, HashOneGivesSmallZeroedTable) {
    EXPECT_EQ(size, SLOTS);
    EXPECT_EQ(maintenance_freq, 2730);
    EXPECT_EQ(put_counter, 0);
    EXPECT_EQ(put_collisions, 0);
    for (int32_t i = 0; i < size; ++i) ASSERT_EQ(array[i].age, 0) << "slot " << i;
}

// A store into an empty table lands on the key's natural slot, key mod size
// as an unsigned 64-bit remainder, for table sizes that are and are not
// powers of two and keys at the ends of the range and around multiples of
// the size.
TEST_F(TranspositionTest, NaturalSlotIsTheKeyModuloTheSize) {
    std::mt19937_64 rng(17);
    for (const long mib : {1L, 2L, 3L, 7L, 24L, 100L}) {
        transpositions_set_hash_size(mib);
        const uint64_t n = static_cast<uint64_t>(size);
        std::vector<uint64_t> keys = {0,
                                      1,
                                      0xFFFF,
                                      0x10000,
                                      UINT64_MAX,
                                      UINT64_MAX - 0xFFFF,
                                      1ull << 63,
                                      (1ull << 63) - 1,
                                      n,
                                      n - 1,
                                      n + 1,
                                      (UINT64_MAX / n) * n,
                                      (UINT64_MAX / n) * n - 1};
        for (int i = 0; i < 200; ++i) keys.push_back(rng());
        for (const uint64_t key : keys) {
            transpositions_put(key, 1, 0, 0, BOUND_EXACT);
            const TranspositionEntry* e = transpositions_probe(key);
            ASSERT_NE(e, nullptr) << key;
            ASSERT_EQ(static_cast<uint64_t>(e - array), key % n) << "Hash " << mib << " key " << key;
            array[e - array] = TranspositionEntry{};
        }
    }
}

TEST_F(TranspositionTest, StoreOverwritesSameKeyInWindowWhateverItsDepthAndAge) {
    const uint32_t n = 500;
    const uint64_t a = key_at(n, 1), b = key_at(n, 2);
    transpositions_put(a, 30, 10, 111, BOUND_EXACT);
    transpositions_put(b, 30, 20, 222, BOUND_LOWER);  // lands in slot n + 1
    array[n + 1].age = 7;

    transpositions_put(b, 1, -5, 333, BOUND_UPPER);
    const TranspositionEntry& e = array[n + 1];
    EXPECT_EQ(e.key, b);
    EXPECT_EQ(e.depth, 1);
    EXPECT_EQ(e.score, -5);
    EXPECT_EQ(e.move, 333);
    EXPECT_EQ(e.bound, BOUND_UPPER);
    EXPECT_EQ(e.age, 12);
    EXPECT_EQ(array[n + 2].age, 0) << "the second store must not take a new slot";
    EXPECT_EQ(array[n].key, a);
}

TEST_F(TranspositionTest, OnlySlotsOfAgeThreeOrLessGiveWay) {
    struct Case {
        uint8_t age;
        uint32_t lands_at;  // offset from the natural slot
    } cases[] = {{0, 0}, {1, 0}, {3, 0}, {4, 1}, {12, 1}, {13, 1}};
    for (const Case& c : cases) {
        transpositions_clear();
        const uint32_t n = 700;
        transpositions_put(key_at(n, 1), 5, 0, 0, BOUND_EXACT);
        array[n].age = c.age;
        transpositions_put(key_at(n, 2), 5, 0, 0, BOUND_EXACT);
        EXPECT_EQ(array[n + c.lands_at].key, key_at(n, 2)) << "age " << int(c.age);
        EXPECT_EQ(put_collisions, c.lands_at == 0 ? 0 : 1) << "age " << int(c.age);
    }
}

TEST_F(TranspositionTest, FullWindowSendsStoreToOverflowSlotAcrossTheRingEnd) {
    const uint32_t n = SLOTS - 5;  // window wraps past the last slot
    for (uint64_t k = 1; k <= 16; ++k) transpositions_put(key_at(n, k), 4, 0, 0, BOUND_EXACT);
    const uint32_t overflow = ring(n + 16);
    const uint64_t resident = key_at(overflow, 3);
    transpositions_put(resident, 9, 0, 0, BOUND_EXACT);
    ASSERT_EQ(array[overflow].key, resident);
    EXPECT_EQ(put_collisions, 15);

    const uint64_t late = key_at(n, 99);
    transpositions_put(late, 2, 42, 0, BOUND_EXACT);
    EXPECT_EQ(put_collisions, 16);
    for (uint64_t k = 1; k <= 16; ++k) EXPECT_EQ(array[ring(n + k - 1)].key, key_at(n, k));
    EXPECT_EQ(array[overflow].key, late) << "the overflow slot is replaced whatever it holds";
    EXPECT_EQ(transpositions_probe(late), &array[overflow]);
    EXPECT_EQ(transpositions_probe(resident), nullptr);
}

TEST_F(TranspositionTest, ProbeRefreshesAgeUpToThirteen) {
    struct Case {
        uint8_t before, after;
    } cases[] = {{11, 13}, {12, 12}, {13, 13}, {10, 12}, {1, 3}, {0, 2}};
    const uint64_t key = key_at(42, 5);
    for (const Case& c : cases) {
        transpositions_clear();
        transpositions_put(key, 3, 0, 0, BOUND_EXACT);
        array[42].age = c.before;
        // An expired slot (age 0) still answers for the key it holds.
        ASSERT_EQ(transpositions_probe(key), &array[42]) << "age " << int(c.before);
        EXPECT_EQ(array[42].age, c.after) << "age " << int(c.before);
    }
}

TEST_F(TranspositionTest, ProbeOfMissingKeyWritesNothing) {
    const uint32_t n = 900;
    transpositions_put(key_at(n, 1), 3, 0, 0, BOUND_EXACT);
    array[n].age = 5;
    EXPECT_EQ(transpositions_probe(key_at(n, 2)), nullptr);
    EXPECT_EQ(array[n].age, 5);
    EXPECT_EQ(array[n + 1].age, 0);
    EXPECT_EQ(array[n + 1].key, 0u);
}

TEST_F(TranspositionTest, ProbeStopsAtGapUntilAgeingMovesEntryBackOverIt) {
    // a is at home in the last slot; b shares that slot and wraps to slot 0.
    const uint32_t n = SLOTS - 1;
    const uint64_t a = key_at(n, 1), b = key_at(n, 2);
    transpositions_put(a, 3, 0, 0, BOUND_EXACT);
    transpositions_put(b, 3, 0, 0, BOUND_EXACT);
    ASSERT_EQ(array[0].key, b);
    array[n].age = 1;

    // The pass meets b (slot 0) while a still holds the last slot, then a expires.
    transpositions_maintenance();
    EXPECT_EQ(array[n].age, 0);
    EXPECT_EQ(array[0].key, b);
    EXPECT_EQ(array[0].age, 11);
    EXPECT_EQ(transpositions_probe(b), nullptr) << "the probe must stop at the free slot";

    // The next pass moves b back into the gap, where the same pass meets it again.
    transpositions_maintenance();
    EXPECT_EQ(array[n].key, b);
    EXPECT_EQ(array[n].age, 9);
    EXPECT_EQ(array[0].age, 0);
    EXPECT_EQ(transpositions_probe(b), &array[n]);
    EXPECT_EQ(array[n].age, 11);
}

TEST_F(TranspositionTest, UnusedEntryAgesByOnePerPassAndExpiresAtTheTwelfth) {
    const uint64_t key = key_at(1234, 3);
    transpositions_put(key, 6, 77, 99, BOUND_LOWER);
    for (int pass = 1; pass <= 12; ++pass) {
        transpositions_maintenance();
        ASSERT_EQ(array[1234].age, 12 - pass) << "after pass " << pass;
    }
    // Expired: free for stores, but its bytes stay.
    EXPECT_EQ(array[1234].key, key);
    EXPECT_EQ(array[1234].depth, 6);
    EXPECT_EQ(array[1234].move, 99);
    transpositions_maintenance();
    EXPECT_EQ(array[1234].age, 0);
}

TEST_F(TranspositionTest, AgeingMovesSurvivorBackWhenItsPredecessorExpires) {
    const uint32_t n = 3000;
    const uint64_t a = key_at(n, 1), b = key_at(n, 2);
    transpositions_put(a, 3, 0, 0, BOUND_EXACT);
    transpositions_put(b, 3, 0, 0, BOUND_EXACT);
    for (int pass = 1; pass <= 11; ++pass) {
        transpositions_maintenance();
        ASSERT_EQ(transpositions_probe(b), &array[n + 1]) << "pass " << pass;
    }
    // a reaches age 0 in this pass, so b finds its natural slot free.
    transpositions_maintenance();
    EXPECT_EQ(array[n].key, b);
    EXPECT_EQ(array[n].age, 12);
    EXPECT_EQ(array[n + 1].age, 0);
    EXPECT_EQ(transpositions_probe(b), &array[n]);
}

TEST_F(TranspositionTest, EveryMaintenanceFreqStoresRunAnAgeingPassFirst) {
    transpositions_put(key_at(0, 1), 3, 0, 0, BOUND_EXACT);
    for (int32_t i = 1; i < maintenance_freq - 1; ++i) transpositions_put(key_at(100 + i, 1), 3, 0, 0, BOUND_EXACT);
    ASSERT_EQ(put_counter, maintenance_freq - 1);
    EXPECT_EQ(array[0].age, 12);

    const uint64_t last = key_at(SLOTS - 10, 1);
    transpositions_put(last, 3, 0, 0, BOUND_EXACT);
    EXPECT_EQ(array[0].age, 11) << "the pass runs before the store";
    EXPECT_EQ(array[SLOTS - 10].age, 12);
    EXPECT_EQ(put_counter, 0);
    EXPECT_EQ(put_collisions, 0);
}

// The ageing pass as its rules read: one walk over the slots in order.
void age_in_order(std::vector<TranspositionEntry>& t) {
    const uint32_t n = static_cast<uint32_t>(t.size());
    for (uint32_t i = 0; i < n; ++i) {
        TranspositionEntry& e = t[i];
        if (e.age == 0 || --e.age == 0) continue;
        for (uint32_t s = static_cast<uint32_t>(e.key % n); s != i; s = (s + 1) % n) {
            if (t[s].age == 0) {
                t[s] = e;
                e.age = 0;
                break;
            }
        }
    }
}

// An entry in slot i whose key belongs back slots before it (0 to 16: its
// window or its overflow slot). Padding included, every byte is set, so that
// tables compare byte for byte.
TranspositionEntry entry_behind(uint32_t n, uint32_t i, uint32_t back, uint8_t age, std::mt19937_64& rng) {
    TranspositionEntry e;
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.key = (i + n - back) % n + uint64_t{n} * (1 + rng() % 1000000);
    e.move = static_cast<uint16_t>(rng());
    e.score = static_cast<int16_t>(rng());
    e.bound = static_cast<uint8_t>(rng() % 3);
    e.depth = static_cast<uint8_t>(rng() % 64);
    e.age = age;
    return e;
}

// Nine slots in ten used, half of them displaced; at every share where a
// split into 2, 3 or 8 parts would begin, a run of survivors that belong
// before it, behind free slots they move into; across the wrap, the first
// slots belong to the last ones, of which some are free or expire now.
std::vector<TranspositionEntry> dense_table(uint32_t n, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<TranspositionEntry> t(n);
    const auto survivor_age = [&] { return static_cast<uint8_t>(2 + rng() % 12); };
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t r = static_cast<uint32_t>(rng() % 10);
        if (r == 0) continue;
        const uint32_t back = r < 5 ? 0 : 1 + static_cast<uint32_t>(rng() % 16);
        t[i] = entry_behind(n, i, back, static_cast<uint8_t>(1 + rng() % 13), rng);
    }
    for (const uint32_t parts : {2u, 3u, 8u}) {
        for (uint32_t k = 1; k < parts; ++k) {
            const uint32_t share = static_cast<uint32_t>(uint64_t{n} * k / parts);
            for (uint32_t j = share - 4; j < share; ++j) t[j].age = 0;
            for (uint32_t j = share; j < share + 20; ++j) {
                const uint32_t back = std::min<uint32_t>(16, j - share + 1 + static_cast<uint32_t>(rng() % 3));
                t[j] = entry_behind(n, j, back, survivor_age(), rng);
            }
        }
    }
    for (uint32_t j = 0; j < 16; ++j) {
        const uint32_t back = j + 1 + static_cast<uint32_t>(rng() % (16 - j));
        t[j] = entry_behind(n, j, back, survivor_age(), rng);
    }
    for (uint32_t j = n - 16; j < n; ++j) {
        t[j] = entry_behind(n, j, static_cast<uint32_t>(rng() % 17), static_cast<uint8_t>(rng() % 3), rng);
    }
    return t;
}

// Every survivor one slot behind its natural slot, across the middle third
// or the whole table: no part may begin there.
std::vector<TranspositionEntry> displaced_by_one(uint32_t n, uint32_t from, uint32_t to, uint64_t seed) {
    std::vector<TranspositionEntry> t = dense_table(n, seed);
    std::mt19937_64 rng(seed + 1);
    for (uint32_t i = std::max<uint32_t>(from, 1); i < to; ++i) t[i] = entry_behind(n, i, 1, 5, rng);
    return t;
}

bool same_bytes(const std::vector<TranspositionEntry>& a, const std::vector<TranspositionEntry>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TranspositionEntry)) == 0;
}

// Parts of at least this many slots: small enough that test tables split.
constexpr uint32_t TEST_PART_SLOTS = 64;

// Thirteen passes in a row, each split over 1, 2, 3 and 8 threads, against
// the walk in order, byte for byte. The parts found show that the split
// happened, with its boundaries moved off the shares the runs cross.
TEST(AgeingPassTest, SplitPassEqualsTheWalkInOrderByteForByte) {
    struct Case {
        const char* name;
        std::vector<TranspositionEntry> table;
        unsigned parts_of_three;  // parts a split into 3 finds on the first pass
        unsigned parts_of_eight;
    };
    const uint32_t n = 100003;  // not a multiple of 65,536: the ring's arithmetic must not rely on it
    Case cases[] = {
        {"dense, Hash 1", dense_table(SLOTS, 1), 3, 8},
        {"dense", dense_table(n, 2), 3, 8},
        {"middle third displaced by one", displaced_by_one(n, n / 3 - 40, 2 * n / 3 + 40, 3), 2, 6},
        {"all displaced by one", displaced_by_one(n, 0, n, 4), 1, 1},
    };
    for (Case& c : cases) {
        const uint32_t size_of = static_cast<uint32_t>(c.table.size());
        uint32_t begins[AGEING_PARTS_MAX];
        EXPECT_EQ(transpositions_pass_parts(c.table.data(), size_of, 3, TEST_PART_SLOTS, begins), c.parts_of_three)
            << c.name;
        EXPECT_EQ(transpositions_pass_parts(c.table.data(), size_of, 8, TEST_PART_SLOTS, begins), c.parts_of_eight)
            << c.name;
        if (c.parts_of_eight == 8) {
            for (uint32_t k = 1; k < 8; ++k) {
                EXPECT_GT(begins[k], static_cast<uint32_t>(uint64_t{size_of} * k / 8) + 19) << c.name << " part " << k;
            }
        }
        std::vector<TranspositionEntry> state = c.table;
        for (int pass = 1; pass <= 13; ++pass) {
            std::vector<TranspositionEntry> expected = state;
            age_in_order(expected);
            for (const unsigned threads : {1u, 2u, 3u, 8u}) {
                std::vector<TranspositionEntry> split = state;
                transpositions_age_slots(split.data(), size_of, threads, TEST_PART_SLOTS);
                ASSERT_TRUE(same_bytes(split, expected))
                    << c.name << ", pass " << pass << ", " << threads << " threads";
            }
            state = expected;
        }
    }
}

// Once the process quits, a pass stops at its next look at the flag and
// leaves the table as far as it got (here: not started).
TEST_F(TranspositionTest, QuitEndsAPassEarly) {
    transpositions_put(key_at(5, 1), 3, 0, 0, BOUND_EXACT);
    transpositions_put(key_at(SLOTS - 5, 1), 3, 0, 0, BOUND_EXACT);
    transpositions_quit();
    transpositions_maintenance();
    transpositions_set_quitting(false);
    EXPECT_EQ(array[5].age, 12);
    EXPECT_EQ(array[SLOTS - 5].age, 12);
    transpositions_maintenance();
    EXPECT_EQ(array[5].age, 11);
    EXPECT_EQ(array[SLOTS - 5].age, 11);
}

TEST_F(TranspositionTest, ClearedTableShowsZerosButItsSize) {
    for (uint64_t k = 1; k <= 5; ++k) transpositions_put(key_at(10, k), 3, 0, 0, BOUND_EXACT);
    transpositions_clear();
    EXPECT_EQ(put_counter, 0);
    EXPECT_EQ(put_collisions, 0);
    EXPECT_EQ(transpositions_probe(key_at(10, 1)), nullptr);
    EXPECT_EQ(captured(transpositions_status),
              "entries = 0/65536 (0%)\n"
              "natural = 0/0 (0%)\n"
              "average offset = 0, largest = 0\n"
              "average age = 0\n");
}

TEST_F(TranspositionTest, StatusMeasuresDisplacementOnTheRing) {
    const uint32_t n = SLOTS - 1;  // the two displaced entries wrap to slots 0 and 1
    for (uint64_t k = 1; k <= 3; ++k) transpositions_put(key_at(n, k), 3, 0, 0, BOUND_EXACT);
    array[1].age = 3;  // ages 12 + 12 + 3 = 27
    EXPECT_EQ(captured(transpositions_status),
              "entries = 3/65536 (0%)\n"
              "natural = 1/3 (33%)\n"
              "average offset = 1, largest = 2\n"
              "average age = 9\n");
}

TEST_F(TranspositionTest, StatusPercentagesFromAHundredUsedSlots) {
    // From 100 used slots on the shares are count / (whole / 100), which is
    // not count * 100 / whole: 150 of 150 shows 150%, 6550 of 65536 shows 10%.
    for (uint32_t s = 0; s < 150; ++s) transpositions_put(key_at(s * 7, 1), 3, 0, 0, BOUND_EXACT);
    EXPECT_EQ(lines_of(captured(transpositions_status)).at(1), "natural = 150/150 (150%)");

    for (uint32_t s = 0; s < 6400; ++s) transpositions_put(key_at(2000 + s, 1), 3, 0, 0, BOUND_EXACT);
    const std::vector<std::string> lines = lines_of(captured(transpositions_status));
    EXPECT_EQ(lines.at(0), "entries = 6550/65536 (10%)");
    EXPECT_EQ(lines.at(1), "natural = 6550/6550 (100%)");
}

TEST_F(TranspositionTest, OneSlotLines) {
    const uint64_t home = key_at(5, 7);  // 458757
    const uint16_t e7e8n = make_move(52, 60, 4);
    transpositions_put(home, 9, -35, e7e8n, BOUND_EXACT);
    transpositions_put(key_at(5, 8), 14, 120, make_move(12, 28), BOUND_LOWER);  // e2e4 in slot 6

    struct Case {
        int index;
        std::function<void()> before;
        std::string line;
    } cases[] = {
        {5, [] {},
         "[ A N | i:      5 | nat:      5 | age:      12 | d:  9 |  | hash:               458757] e7e8n eval -35\n"},
        {6, [] {},
         "[ A   | i:      6 | nat:      5 | age:      12 | d: 14 |  | hash:               524293] e2e4 eval 120\n"},
        {5, [] { array[5].age = 0; },
         "[ O   | i:      5 | nat:      5 | age:       0 | d:  9 |  | hash:               458757] e7e8n eval -35\n"},
        {100, [] {},
         "[     | i:    100 | nat:      0 | age:       0 | d:  0 |  | hash:                    0] a1a1 eval 0\n"},
        {SLOTS, [] {}, ""},
        {-1, [] {}, ""},
    };
    for (const Case& c : cases) {
        c.before();
        EXPECT_EQ(captured([&] { transpositions_print_line(c.index); }), c.line) << "index " << c.index;
    }
}

TEST_F(TranspositionTest, NineSlotDisplayAroundSlotOneWrapsToTheTableEnd) {
    const uint64_t key = key_at(1, 4);
    transpositions_put(key, 3, 0, 0, BOUND_EXACT);
    std::vector<int> slots;
    for (const std::string& line : lines_of(captured([&] { transpositions_print_bucket(key, 0); })))
        slots.push_back(slot_of_line(line));
    const std::vector<int> want = {SLOTS - 3, SLOTS - 2, SLOTS - 1, 0, -1, 1, -1, 2, 3, 4, 5};
    EXPECT_EQ(slots, want);
}

TEST_F(TranspositionTest, NineSlotDisplayCentresOnTheProbedSlotPlusOffset) {
    const uint32_t n = 2000;
    transpositions_put(key_at(n, 1), 3, 0, 0, BOUND_EXACT);
    transpositions_put(key_at(n, 2), 3, 0, 0, BOUND_EXACT);  // slot n + 1
    struct Case {
        uint64_t key;
        long offset;
        int centre;
    } cases[] = {
        {key_at(n, 2), 0, n + 1},               // the slot holding the key
        {key_at(n, 3), 0, n + 2},               // not stored: the first free slot of its window
        {key_at(n, 2), -2002, SLOTS - 1},       // left past slot 0
        {key_at(n, 1), 3L * SLOTS + 5, n + 5},  // several turns of the ring
        {key_at(n, 1), LONG_MIN, n},            // -2^63 is a whole number of turns
        {key_at(n, 1), LONG_MAX, n - 1},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = lines_of(
            captured([&] { transpositions_print_bucket(c.key, c.offset); }));
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[4], "*");
        EXPECT_EQ(lines[6], "*");
        EXPECT_EQ(slot_of_line(lines[5]), c.centre) << "offset " << c.offset;
        EXPECT_EQ(slot_of_line(lines[0]), static_cast<int>(ring(c.centre - 4)));
        EXPECT_EQ(slot_of_line(lines[10]), static_cast<int>(ring(c.centre + 4)));
    }
}

TEST(TranspositionDeathTest, HashOutsideOneTo32766IsFatal) {
    struct Case {
        long mib;
        const char* message;
    } cases[] = {
        {32767, "^hash size was too big 32767 vs max 32766\n$"},
        {0, "^hash size was too small 0 vs min 1\n$"},
        {-1, "^hash size was too small 4294967295 vs min 1\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_FATAL_EXIT(transpositions_set_hash_size(c.mib), c.message) << "Hash " << c.mib;
    }
}

TEST(TranspositionDeathTest, LargestHashIsAccepted) {
    // Whether 32 GiB can be had depends on the machine; either way the
    // value is in range, so the engine carries on.
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            transpositions_set_hash_size(1);
            transpositions_set_hash_size(32766);
            const bool resized = size == 32766 * SLOTS && maintenance_freq == size / 24;
            const bool kept = size == SLOTS;
            std::exit(resized || kept ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

#ifndef _WIN32
// "setoption name Hash value <mib>", through the option handler that reports a failure.
void set_hash_option(const char* mib) {
    std::string words[] = {"name", "Hash", "value", mib};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data()};
    uci_cmd_setoption(4, argv);
}
#endif

TEST(TranspositionDeathTest, FailedAllocationKeepsTheOldTable) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no address-space limit for a process to make the allocation fail";
#else
    if (!address_space_limit_holds()) GTEST_SKIP() << "the address-space limit is not enforced here (QEMU user mode)";
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            transpositions_set_hash_size(1);
            transpositions_put(key_at(77, 1), 8, 55, 0, BOUND_EXACT);
            // Leave the process no room for a 4 GiB table.
            long pages = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256L << 20);
            if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::exit(3);
            set_hash_option("4096");
            const TranspositionEntry* e = transpositions_probe(key_at(77, 1));
            std::exit(size == SLOTS && maintenance_freq == 2730 && e != nullptr && e->score == 55 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "^info string hash size 4096 MiB could not be allocated\n$");
#endif
}

// A 32-bit target's size_t holds at most 4 GiB - 1 bytes: Hash 4096 would
// wrap to a table of 0 bytes and larger values to a table smaller than its
// slots. Such a size is refused like a failed allocation, and the old table
// stays with its results.
TEST_F(TranspositionTest, TableBeyondTheAddressSpaceIsRefused) {
    constexpr uint64_t SPACE_32 = UINT32_MAX;
    EXPECT_EQ(transpositions_table_bytes(4095, SPACE_32), 4095ull << 20);
    for (const int32_t mib : {4096, 4097, 8192, 32766}) {
        EXPECT_EQ(transpositions_table_bytes(mib, SPACE_32), 0u) << "Hash " << mib;
        EXPECT_EQ(transpositions_table_bytes(mib, UINT64_MAX), static_cast<uint64_t>(mib) << 20) << "Hash " << mib;
    }

    transpositions_put(key_at(77, 1), 8, 55, 0, BOUND_EXACT);
    const TranspositionEntry* before = array;
    for (const int64_t mib : {4096L, 4097L, 32766L}) {
        EXPECT_FALSE(transpositions_set_hash_size(mib, SPACE_32)) << "Hash " << mib;
        EXPECT_EQ(array, before);
        EXPECT_EQ(size, SLOTS);
        EXPECT_EQ(maintenance_freq, 2730);
    }
    const TranspositionEntry* e = transpositions_probe(key_at(77, 1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, 55);

    // What fits is built as ever.
    EXPECT_TRUE(transpositions_set_hash_size(2, SPACE_32));
    EXPECT_EQ(size, 2 * SLOTS);
}

// Pages of [memory, memory + bytes) that are not backed by memory yet, or -1
// where the system cannot tell.
#ifdef _WIN32
constexpr size_t PAGE = 4096;
long pages_not_resident(const void* memory, size_t bytes) {
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages((bytes + PAGE - 1) / PAGE);
    char* base = static_cast<char*>(const_cast<void*>(memory));
    for (size_t i = 0; i < pages.size(); ++i) pages[i].VirtualAddress = base + i * PAGE;
    const DWORD query_bytes = static_cast<DWORD>(pages.size() * sizeof(pages[0]));
    if (!QueryWorkingSetEx(GetCurrentProcess(), pages.data(), query_bytes)) return -1;
    long missing = 0;
    for (const PSAPI_WORKING_SET_EX_INFORMATION& p : pages) missing += p.VirtualAttributes.Valid == 0;
    return missing;
}
#else
const size_t PAGE = static_cast<size_t>(sysconf(_SC_PAGESIZE));
long pages_not_resident(const void* memory, size_t bytes) {
    std::vector<unsigned char> resident((bytes + PAGE - 1) / PAGE);
    if (mincore(const_cast<void*>(memory), bytes, resident.data()) != 0) return -1;
    long missing = 0;
    for (const unsigned char r : resident) missing += (r & 1) == 0;
    return missing;
}
#endif

// A table is backed by memory before anything uses it: no probe or store of
// a search pays for a first touch. The default table of start-up is committed
// on a helper thread that its first user waits for.
TEST_F(TranspositionTest, TablesAreCommittedBeforeUse) {
    if (pages_not_resident(array, PAGE) < 0) GTEST_SKIP() << "the system does not tell which pages are resident";
    EXPECT_TRUE(transpositions_set_hash_size(3));
    EXPECT_EQ(pages_not_resident(array, static_cast<size_t>(size) * sizeof(TranspositionEntry)), 0);

    // A fresh block committed in the background, the way start-up does it.
    constexpr size_t BYTES = 6u << 20;
    void* block = table_memory_allocate(BYTES);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pages_not_resident(block, BYTES), static_cast<long>(BYTES / PAGE));
    table_memory_commit_in_background(block, BYTES);
    table_memory_wait_for_commit();
    EXPECT_EQ(pages_not_resident(block, BYTES), 0);
    table_memory_release(block, BYTES);
}

// The default table's helper may still be writing when the first command
// comes: a resize right after start-up must wait for it before it unmaps the
// table (the helper would write into freed memory otherwise), and so must
// every reader.
TEST_F(TranspositionTest, ResizeRightAfterStartUpWaitsForTheHelper) {
    ASSERT_TRUE(transpositions_init());
    EXPECT_EQ(size, static_cast<int32_t>(TT_DEFAULT_MIB) * SLOTS);
    EXPECT_TRUE(transpositions_set_hash_size(1));
    ASSERT_TRUE(transpositions_init());
    transpositions_put(key_at(5), 3, 9, 0, BOUND_EXACT);
    EXPECT_NE(transpositions_probe(key_at(5)), nullptr);
    transpositions_free();
    EXPECT_TRUE(transpositions_set_hash_size(1));
    EXPECT_EQ(size, SLOTS);
}

// The "tt" command on a small table, with the current position set up.
class TtCommandTest : public TranspositionTest {
  protected:
    void SetUp() override {
        GuardedTest::SetUp();
        board = parsing_from_fen(START_FEN);
        saved = curr_board;
        curr_board = &board;
    }
    void TearDown() override {
        curr_board = saved;
        GuardedTest::TearDown();
    }
    static std::string tt(std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        return captured([&] { uci_cmd_tt(static_cast<int>(argv.size()), argv.data()); });
    }
    Board board{};
    Board* saved = nullptr;
};

TEST_F(TtCommandTest, BareTtPrintsTheCurrentKey) {
    EXPECT_EQ(tt({}), "ttkey = " + std::to_string(board_hash(&board)) + "\n");
}

TEST_F(TtCommandTest, PrintCountIsCappedAtTheTableSize) {
    struct Case {
        std::vector<std::string> words;
        size_t lines;
    } cases[] = {
        {{"print", "3"}, 3},         {{"print"}, SLOTS},   {{"print", "0"}, SLOTS},
        {{"print", "70000"}, SLOTS}, {{"print", "-2"}, 0}, {{"printx", "1"}, 1},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = lines_of(tt(c.words));
        EXPECT_EQ(lines.size(), c.lines) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
        if (!lines.empty()) {
            EXPECT_EQ(slot_of_line(lines.back()), static_cast<int>(lines.size()) - 1);
        }
    }
}

TEST_F(TtCommandTest, RowCentresOnTheCurrentPositionsSlot) {
    const int home = static_cast<int>(board_hash(&board) % SLOTS);
    std::vector<std::string> lines = lines_of(tt({"row"}));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(slot_of_line(lines[5]), home);
    lines = lines_of(tt({"row", "-7"}));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(slot_of_line(lines[5]), static_cast<int>(ring(home - 7)));
}

TEST_F(TtCommandTest, ClearCleanAndStatusWords) {
    const uint64_t key = key_at(321, 1);
    transpositions_put(key, 3, 0, 0, BOUND_EXACT);
    EXPECT_EQ(tt({"cleanup"}), "");  // "clean" by its first letters: one pass
    EXPECT_EQ(array[321].age, 11);
    EXPECT_EQ(lines_of(tt({"status"})).at(0), "entries = 1/65536 (0%)");
    EXPECT_EQ(tt({"clear"}), "");
    EXPECT_EQ(array[321].age, 0);
    EXPECT_EQ(tt({"cle"}), "");
    EXPECT_EQ(tt({"bogus", "5"}), "");
}

TEST_F(TtCommandTest, TableWordsWaitForStopWhileASearchRuns) {
    const uint64_t key = key_at(321, 1);
    transpositions_put(key, 3, 0, 0, BOUND_EXACT);
    async_is_currently_searching.store(true);
    const std::string refused = "info string tt: search still running, send stop first\n";
    for (const char* word : {"clear", "clean", "status", "print", "row"}) EXPECT_EQ(tt({word, "2"}), refused) << word;
    EXPECT_EQ(array[321].key, key);
    EXPECT_EQ(array[321].age, 12);
    EXPECT_EQ(tt({}), "ttkey = " + std::to_string(board_hash(&board)) + "\n");
    EXPECT_EQ(tt({"bogus"}), "");
}
}  // namespace
