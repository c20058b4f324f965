// The "tt" developer command: transposition-table diagnostics.
//
//   tt             prints the current position's key            any time
//   tt clear       empties the table                            not while searching
//   tt clean       runs one ageing pass                         not while searching
//   tt status      prints the four summary lines                not while searching
//   tt print [n]   prints slots 0 .. n-1 (all when n is 0/none) not while searching
//   tt row [off]   prints nine slots around the key's slot      not while searching
//
// The search thread writes the table without a lock, so every word that
// reads or changes it waits for "stop" instead of racing with the search.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "moves/movetext.h"
#include "search/async.h"
#include "search/transposition.h"
#include "uci/commands.h"
#include "uci/tt_command.h"
#include "uci/uci.h"
#include "uci/words.h"

namespace {
// Any slot number, however far outside a table of size slots, taken onto its ring.
uint32_t ring_wrap(int32_t size, long long slot) {
    long long s = slot % size;
    if (s < 0) s += size;
    return static_cast<uint32_t>(s);
}

void print_entries(int argc, char** argv) {
    int32_t n = argc > 1 ? static_cast<int32_t>(std::strtoll(argv[1], nullptr, 10)) : 0;
    const int32_t slots = transpositions_size();
    if (n == 0 || n > slots) n = slots;
    for (int32_t i = 0; i < n; ++i) transpositions_print_line(i);
}
}  // namespace

void transpositions_status() {
    const TranspositionView table = transpositions_view();
    const int32_t size = table.size;
    long long used = 0;
    long long at_natural = 0;
    long long distance_sum = 0;
    long long distance_max = 0;
    long long age_sum = 0;
    for (int32_t i = 0; i < size; ++i) {
        const TranspositionEntry& e = table.slots[i];
        if (e.age == 0) continue;
        ++used;
        age_sum += e.age;
        const long long natural = transpositions_natural_slot(e.key);
        if (natural == i) {
            ++at_natural;
            continue;
        }
        const long long distance = ring_wrap(size, i - natural);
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
    const TranspositionView table = transpositions_view();
    // Slot numbers exist only inside the table.
    if (index < 0 || index >= table.size) return;
    const TranspositionEntry& e = table.slots[index];
    const int natural = static_cast<int>(transpositions_natural_slot(e.key));
    const char status = e.depth == 0 ? ' ' : (e.age > 0 ? 'A' : 'O');
    const char at_home = e.age > 0 && natural == index ? 'N' : ' ';
    std::printf("[ %c %c | i: %6d | nat: %6d | age: %7d | d: %2d | ", status, at_home, index, natural, e.age, e.depth);
    std::printf(" | hash: %20llu] ", static_cast<unsigned long long>(e.key));
    // The stored code as it is: an empty slot's 0 prints as a1a1.
    char move[MOVE_TEXT_SIZE];
    parsing_move_code_to_text(e.move, move);
    std::printf("%s eval %d\n", move, e.score);
}

void transpositions_print_bucket(uint64_t key, int64_t offset) {
    const int32_t size = transpositions_view().size;
    // Wrapping the offset first keeps the sum far from overflow for any offset.
    const long long centre = static_cast<long long>(transpositions_probe_slot(key)) + ring_wrap(size, offset);
    for (long long d = -4; d <= 4; ++d) {
        if (d == 0) std::printf("*\n");
        transpositions_print_line(static_cast<int>(ring_wrap(size, centre + d)));
        if (d == 0) std::printf("*\n");
    }
}

void uci_cmd_tt(int argc, char** argv) {
    if (argc == 0) {
        std::printf("ttkey = %llu\n", static_cast<unsigned long long>(board_hash(curr_board)));
        std::fflush(stdout);
        return;
    }
    const char* word = argv[0];
    const bool reads_table = word_starts_with(word, "clear") || word_starts_with(word, "clean") ||
                             word_starts_with(word, "status") || word_starts_with(word, "print") ||
                             word_starts_with(word, "row");
    if (!reads_table) return;
    if (async_is_currently_searching.load()) {
        std::printf("info string tt: search still running, send stop first\n");
        std::fflush(stdout);
        return;
    }

    if (word_starts_with(word, "clear")) {
        transpositions_clear();
    } else if (word_starts_with(word, "clean")) {
        transpositions_maintenance();
    } else if (word_starts_with(word, "status")) {
        transpositions_status();
    } else if (word_starts_with(word, "print")) {
        print_entries(argc, argv);
    } else {
        const long long offset = argc > 1 ? std::strtoll(argv[1], nullptr, 10) : 0;
        transpositions_print_bucket(board_hash(curr_board), offset);
    }
}
