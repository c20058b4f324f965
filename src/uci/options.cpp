// "setoption name <option> value <value>": the five options and their owners.
// Their names, values at load and limits are those of uci/option_table.h;
// each owner's setter checks the range itself.
//
// +---------------+-------+--------------------------------+-------------------------+
// | option        | type  | setter                         | takes effect            |
// +---------------+-------+--------------------------------+-------------------------+
// | Move Overhead | spin  | time_management_set_overhead   | next timed search       |
// | Hash          | spin  | transpositions_set_hash_size   | at once; a running      |
// |               |       |                                | search is stopped first |
// | Ponder        | check | time_management_set_ponder     | next "go" / "ponderhit" |
// | OwnBook       | check | opening_book_set_enabled       | at once (builds/frees)  |
// | Contempt      | spin  | eval_set_contempt_factor       | next search             |
// +---------------+-------+--------------------------------+-------------------------+
//
// A check is on for the value "true" alone; anything else switches it off.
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
#include "uci/option_table.h"
#include "uci/words.h"

namespace {

// A value is read as a 32-bit strtol reads it: outside the signed 32-bit
// range it is the nearest limit, which every range check then refuses with
// that number (instead of a value cut to its low 32 bits passing the check).
int64_t number(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    return std::clamp<long long>(value, INT32_MIN, INT32_MAX);
}

bool is_option(const char* word, UciOptionId id) { return word_is(word, UCI_OPTIONS[id].name); }

// True when first, a space and second spell the option's name.
bool is_option(const char* first, const char* second, UciOptionId id) {
    const char* name = UCI_OPTIONS[id].name;
    const size_t length = std::strlen(first);
    return std::strncmp(name, first, length) == 0 && name[length] == ' ' && word_is(name + length + 1, second);
}

void unknown_option(const char* name) {
    std::printf("unknown option '%s'\n", name);
    std::fflush(stdout);
}

// "name <option> <anything> <value>": the third word is not read.
void set_one_word_option(const char* option, const char* value) {
    if (is_option(option, OPTION_CONTEMPT)) {
        eval_set_contempt_factor(number(value));
    } else if (is_option(option, OPTION_HASH)) {
        // The table is replaced whole; the search must not be probing it.
        search_stop_and_wait();
        const int64_t mib = number(value);
        if (!transpositions_set_hash_size(mib)) {
            // The old table stays; the value was in range, so play goes on.
            std::printf("info string hash size %d MiB could not be allocated\n", static_cast<int32_t>(mib));
            std::fflush(stdout);
        }
    } else if (is_option(option, OPTION_PONDER)) {
        time_management_set_ponder(word_is(value, "true"));
    } else if (is_option(option, OPTION_OWNBOOK)) {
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
    } else if (argc == 5 && is_option(argv[1], argv[2], OPTION_MOVE_OVERHEAD)) {
        time_management_set_overhead(number(argv[4]));
    } else {
        unknown_option(argv[1]);
    }
}
