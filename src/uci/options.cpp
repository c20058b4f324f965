// "setoption name <option> value <value>": the five options and their owners.
//
// +---------------+-------+--------------------------------+-------------------------+
// | option        | type  | range                          | takes effect            |
// +---------------+-------+--------------------------------+-------------------------+
// | Move Overhead | spin  | 0 .. 50000 ms                  | next timed search       |
// | Hash          | spin  | 1 .. 32766 MiB                 | at once; a running      |
// |               |       |                                | search is stopped first |
// | Ponder        | check | "true", anything else is false | next "go" / "ponderhit" |
// | OwnBook       | check | "true", anything else is false | at once (builds/frees)  |
// | Contempt      | spin  | -250 .. 250 centipawns         | next search             |
// +---------------+-------+--------------------------------+-------------------------+
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/evaluate.h"
#include "opening/book.h"
#include "search/async.h"
#include "search/transposition.h"
#include "time_management/time_manager.h"
#include "uci/commands.h"
#include "uci/words.h"

namespace {

// A value is read as a 32-bit strtol reads it: outside the signed 32-bit
// range it is the nearest limit, which every range check then refuses with
// that number (instead of a value cut to its low 32 bits passing the check).
int64_t number(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    return std::clamp<long long>(value, INT32_MIN, INT32_MAX);
}

void unknown_option(const char* name) {
    std::printf("unknown option '%s'\n", name);
    std::fflush(stdout);
}

// "name <option> <anything> <value>": the third word is not read.
void set_one_word_option(const char* option, const char* value) {
    if (word_is(option, "Contempt")) {
        eval_set_contempt_factor(number(value));
    } else if (word_is(option, "Hash")) {
        // The table is replaced whole; the search must not be probing it.
        search_stop_and_wait();
        const int64_t mib = number(value);
        if (!transpositions_set_hash_size(mib)) {
            // The old table stays; the value was in range, so play goes on.
            std::printf("info string hash size %d MiB could not be allocated\n", static_cast<int32_t>(mib));
            std::fflush(stdout);
        }
    } else if (word_is(option, "Ponder")) {
        time_management_set_ponder(word_is(value, "true"));
    } else if (word_is(option, "OwnBook")) {
        opening_book_set_enabled(word_is(value, "true"));
    } else {
        unknown_option(option);
    }
}

}  // namespace

void uci_cmd_setoption(int argc, char** argv) {
    if (argc < 4 || !word_is(argv[0], "name")) return;
    if (argc == 4) {
        set_one_word_option(argv[1], argv[3]);
    } else if (argc == 5 && word_is(argv[1], "Move") && word_is(argv[2], "Overhead")) {
        time_management_set_overhead(number(argv[4]));
    } else {
        unknown_option(argv[1]);
    }
}
