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

#include "search/async.h"
#include "search/transposition.h"
#include "uci/commands.h"
#include "uci/uci.h"
#include "uci/words.h"

namespace {
void print_entries(int argc, char** argv) {
    int32_t n = argc > 1 ? static_cast<int32_t>(std::strtoll(argv[1], nullptr, 10)) : 0;
    const int32_t slots = transpositions_size();
    if (n == 0 || n > slots) n = slots;
    for (int32_t i = 0; i < n; ++i) transpositions_print_line(i);
}
}  // namespace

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
