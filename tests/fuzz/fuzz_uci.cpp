// The whole command handler. Each input is a session: its lines go to
// uci_handlecommand one after another, from the start position, as the
// command loop hands them over. A fatal input error is caught here (the
// process would end) and the session goes on from the start position.
//
// Commands that could run for long are capped, not left out, by rewriting
// their arguments before the line is handed over:
//
//   perft N                 N above 2 (up to the refused depths) becomes 2
//   go depth N              the depth N reads as, when above 3, becomes 3
//   go movetime|time N      a fixed time above 0 ms becomes 0 ms (the
//                           search starts and its timer stops it at once)
//   go ... <number>         every other number above 20 becomes 20 (wtime,
//                           btime, winc, binc, movestogo)
//   go, go infinite, ponder run until the next "go", "stop" or the session's end;
//                           every other search is waited for before the next line
//   do                      a search that ends by itself is stopped first
//   test all|e|p|s.., bench the first of the process becomes "test e" (the
//                           evaluation suite is the quickest); later ones
//                           become "test x", which the handler takes and
//                           answers with nothing
//   setoption .. Hash N     N from 3 to the largest size becomes 2
//   tt print [n]            only the first full-table print of the process
//                           prints the whole table (65536 lines); later
//                           ones, and every n above 16, print 16
//
// After every line the current position must be a sound Board whose derived
// knowledge is current, since every later command relies on both. A position
// byte for byte the one checked after an earlier line is not checked again.
//
// After every session no search or timer is left running, and the options,
// the clock state, the table and the pending move are back to their start.
// The table is emptied only after a session whose commands may have written
// to it: emptying a megabyte is most of the cost of a short session.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/derived.h"
#include "board/fen.h"
#include "common.h"
#include "eval/evaluate.h"
#include "opening/book.h"
#include "search/async.h"
#include "search/search_clock.h"
#include "search/timers.h"
#include "search/transposition.h"
#include "time_management/time_manager.h"
#include "uci/option_table.h"
#include "uci/uci.h"

namespace {

constexpr const char* COMMAND_WORDS[] = {
    "go",   "stop", "ponderhit", "position", "ucinewgame", "uci", "isready", "quit",  "setoption", "d",
    "info", "do",   "perft",     "test",     "bench",      "tt",  "eval",    "moves", "pf",
};

constexpr long PERFT_DEPTH_CAP = 2;
constexpr long PERFT_REFUSED_ABOVE = 64;  // deeper requests are refused at once
constexpr int GO_DEPTH_CAP = 3;
constexpr long GO_NUMBER_CAP = 20;
constexpr long GO_FIXED_TIME_CAP_MS = 0;
constexpr int32_t TT_PRINT_CAP = 16;
constexpr int32_t HASH_MIB_CAP = 2;
constexpr int32_t TABLE_ENTRIES_AT_START = 65536;  // Hash 1

// Only the first whole-table print and the first suite of the process are
// let through: each costs as much as thousands of short sessions.
bool printed_whole_table = false;
bool ran_suite = false;

// Commands that search, age or fill the table.
constexpr const char* TABLE_WRITERS[] = {"go", "do", "ponderhit", "test", "bench", "tt"};

struct Session {
    // The line just capped started a search that ends by itself.
    bool bounded_search = false;
    bool table_written = false;
};

bool is_trailing_space(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

// The tokens the handler will see: split at spaces only, trailing white
// space removed unless the token is nothing else.
std::vector<std::string> tokens_of(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] != ' ') ++end;
        std::string token = line.substr(i, end - i);
        size_t keep = token.size();
        while (keep > 0 && is_trailing_space(token[keep - 1])) --keep;
        if (keep > 0) token.resize(keep);
        tokens.push_back(token);
        i = end;
    }
    return tokens;
}

bool is_command_word(const std::string& token) {
    // Every command word is lower case and at most 10 letters long.
    if (token.empty() || token.size() > 10 || token[0] < 'a' || token[0] > 'z') return false;
    for (const char* word : COMMAND_WORDS)
        if (token[0] == word[0] && token == word) return true;
    return false;
}

bool begins_with(const std::string& token, const char* prefix) { return token.rfind(prefix, 0) == 0; }
bool begins_with_digit(const std::string& token) { return !token.empty() && token[0] >= '0' && token[0] <= '9'; }
long number(const std::string& token) { return std::strtol(token.c_str(), nullptr, 10); }

// True when the token is read as a number larger than cap, either as the
// long strtol gives or as the 32-bit value the engine keeps of it.
bool number_above(const std::string& token, long cap) {
    const char* text = token.c_str();
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text) return false;
    return value > cap || static_cast<int32_t>(static_cast<uint32_t>(value)) > cap;
}

// The cap in place of a number token, after the token's own lead (blanks, a
// sign) that strtol skips: a token that does not begin with a digit must not
// begin with one after capping, or "go depth <tab>30", which the handler
// leaves to the time manager, would become a depth-20 search.
std::string capped_number(const std::string& token, long cap) {
    size_t lead = 0;
    while (lead < token.size() && (token[lead] < '0' || token[lead] > '9')) ++lead;
    return token.substr(0, lead) + std::to_string(cap);
}

void cap_go(std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "depth" && begins_with_digit(args[1])) {
        if (static_cast<uint8_t>(number(args[1])) > GO_DEPTH_CAP) args[1] = std::to_string(GO_DEPTH_CAP);
        return;
    }
    const bool fixed_time = args.size() == 2 && begins_with_digit(args[1]) &&
                            (begins_with(args[0], "movetime") || begins_with(args[0], "time"));
    if (fixed_time) {
        if (number_above(args[1], GO_FIXED_TIME_CAP_MS)) args[1] = std::to_string(GO_FIXED_TIME_CAP_MS);
        return;
    }
    for (std::string& arg : args)
        if (number_above(arg, GO_NUMBER_CAP)) arg = capped_number(arg, GO_NUMBER_CAP);
}

void cap_setoption(std::vector<std::string>& args) {
    if (args.size() != 4 || args[0] != "name" || args[1] != UCI_OPTIONS[OPTION_HASH].name) return;
    const int32_t mib = static_cast<int32_t>(number(args[3]));
    if (mib > HASH_MIB_CAP && mib <= UCI_OPTIONS[OPTION_HASH].max) args[3] = std::to_string(HASH_MIB_CAP);
}

void cap_tt(std::vector<std::string>& args) {
    if (args.empty() || !begins_with(args[0], "print")) return;
    const int32_t n = args.size() > 1 ? static_cast<int32_t>(number(args[1])) : 0;
    if (n != 0 && n <= TT_PRINT_CAP) return;
    if ((n == 0 || n > transpositions_size()) && !printed_whole_table) {
        printed_whole_table = true;
        return;
    }
    args.resize(1);
    args.push_back(std::to_string(TT_PRINT_CAP));
}

// After capping, every "go" ends by itself but the one-second search of a bare
// "go", "go infinite" and a pondering search.
bool ends_by_itself(const std::vector<std::string>& args) {
    if (args.empty() || begins_with(args[0], "infinite")) return false;
    for (const std::string& arg : args)
        if (arg == "ponder") return false;
    return true;
}

// Rewrites the arguments of the line's command word; returns the line to hand over.
std::string capped(const std::string& line, Session& session) {
    session.bounded_search = false;
    std::vector<std::string> tokens = tokens_of(line);
    size_t at = 0;
    while (at < tokens.size() && !is_command_word(tokens[at])) ++at;
    if (at == tokens.size()) return line;
    const std::string command = tokens[at];
    for (const char* word : TABLE_WRITERS)
        if (command == word) session.table_written = true;
    std::vector<std::string> args(tokens.begin() + static_cast<long>(at) + 1, tokens.end());
    const std::vector<std::string> given = args;

    if (command == "perft") {
        if (!args.empty() && begins_with_digit(args[0])) {
            const long depth = number(args[0]);
            if (depth > PERFT_DEPTH_CAP && depth <= PERFT_REFUSED_ABOVE) args[0] = std::to_string(PERFT_DEPTH_CAP);
        }
    } else if (command == "go") {
        cap_go(args);
        session.bounded_search = ends_by_itself(args);
    } else if (command == "test" || command == "bench") {
        const bool suite = command == "bench" || (!args.empty() && (begins_with(args[0], "all") || args[0][0] == 's' ||
                                                                    args[0][0] == 'p' || args[0][0] == 'e'));
        if (suite) {
            const bool first = !ran_suite;
            ran_suite = true;
            return first ? "test e" : "test x";
        }
    } else if (command == "setoption") {
        cap_setoption(args);
    } else if (command == "tt") {
        cap_tt(args);
    } else if (command == "do" && args.empty()) {
        // The pending move of a search that ends by itself comes sooner when
        // it is stopped; one that waits for "stop" is refused by "do" itself.
        if (async_is_currently_searching.load() && !search_waits_for_stop()) search_async_stop();
    }

    // A line left as it was goes over byte for byte.
    if (args == given) return line;
    std::string out;
    for (size_t i = 0; i < at; ++i) out += tokens[i] + " ";
    out += command;
    for (const std::string& arg : args) out += " " + arg;
    return out;
}

// Hands one line over; false after "quit".
bool handle(std::string line) {
    try {
        return uci_handlecommand(line.data());
    } catch (const FuzzFatal&) {
        // The engine would have ended here; the session goes on from the start.
        *curr_board = parsing_from_fen(START_FEN);
        return true;
    }
}

void start_up() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz_init();
    transpositions_set_hash_size(1);
    curr_board = new Board();  // lives as long as the process, as in main
    curr_tokens.reserve(512);
}

void check_current_position(const std::string& line) {
    static Board checked;
    static bool any_checked = false;
    if (any_checked && std::memcmp(&checked, curr_board, sizeof checked) == 0) return;
    const std::string context = "after '" + line.substr(0, 200) + "'";
    fuzz_check_board(*curr_board, context.c_str());
    const std::string difference = board_check_stale_knowledge(*curr_board);
    FUZZ_CHECK(difference.empty(), context + ": derived knowledge is stale in " + difference);
    std::memcpy(&checked, curr_board, sizeof checked);
    any_checked = true;
}

// Back to the state of a freshly started engine, with the small table.
void end_session(const Session& session) {
    search_stop_and_wait();
    timers_cancel_all();
    currmove = MoveFuture();
    search_clock_clear();
    time_management_set_ponder(false);
    time_management_set_overhead(0);
    eval_set_contempt_factor(0);
    opening_book_set_enabled(false);
    if (transpositions_size() != TABLE_ENTRIES_AT_START) transpositions_set_hash_size(1);
    else if (session.table_written) transpositions_clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size_in_bytes) {
    start_up();
    Session session;
    handle("position startpos");
    fuzz_for_each_line(data, size_in_bytes, [&](const std::string& line) {
        const bool more = handle(capped(line, session));
        check_current_position(line);
        // A search that ends by itself is let run to its end, as it would
        // between the lines of an interface; the next "go" would cut it short.
        if (session.bounded_search) search_wait();
        return more;
    });
    end_session(session);
    return 0;
}
