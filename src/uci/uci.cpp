// The command handler: cuts a line into tokens and hands it to the first
// token that is a command word.
//
// +------------+------------------------------------+-------------------------+
// | command    | answer                             | while a search runs     |
// +------------+------------------------------------+-------------------------+
// | uci        | id lines, option lines, uciok      | answered at once        |
// | isready    | readyok                            | answered at once        |
// | ucinewgame | empties the table                  | stops the search first  |
// | position   | sets curr_board                    | fine (search has a copy)|
// | setoption  | sets an option                     | Hash stops it first     |
// | go         | info lines, bestmove               | stops the old one first |
// | stop       | ends the search (its bestmove)     | -                       |
// | ponderhit  | turns pondering into a timed search| -                       |
// | quit       | ends the loop                      | stops the search first  |
// | d          | board diagram                      | fine                    |
// | info       | info nodes                         | fine                    |
// | do         | plays moves or the pending move    | waits (refuses infinite)|
// | perft, pf  | move counts; set a FEN             | fine                    |
// | test       | built-in suites p, e, s, all       | s/all stop it first     |
// | bench      | search suite set 3                 | stops it first          |
// | tt         | table diagnostics                  | key only                |
// | eval       | evaluation report / move ordering  | fine                    |
// | moves      | legal moves in ordering order      | fine                    |
// +------------+------------------------------------+-------------------------+
#include "uci/uci.h"

#include <cstdio>
#include <cstring>

#include "board/output_lock.h"
#include "uci/commands.h"

Board* curr_board = nullptr;
std::vector<char*> curr_tokens;
MoveFuture currmove;

namespace {
using Handler = void (*)(int, char**);

struct Command {
    const char* word;
    Handler handler;
    // The answer is printed under the output lock; only commands that never
    // wait for the search may hold it.
    bool holds_output;
};

void quit_handler(int, char**) {}

constexpr Command COMMANDS[] = {
    {"go", uci_cmd_go, false},
    {"stop", uci_cmd_stop, false},
    {"ponderhit", uci_cmd_ponderhit, false},
    {"position", uci_cmd_position, false},
    {"ucinewgame", uci_cmd_ucinewgame, false},
    {"uci", uci_cmd_uci, true},
    {"isready", uci_cmd_isready, true},
    {"quit", quit_handler, false},
    {"setoption", uci_cmd_setoption, false},
    {"d", uci_cmd_d, true},
    {"info", uci_cmd_info, true},
    {"do", uci_cmd_do, false},
    {"perft", uci_cmd_perft, true},
    {"test", uci_cmd_test, false},
    {"bench", uci_cmd_bench, false},
    {"tt", uci_cmd_tt, true},
    {"eval", uci_cmd_eval, true},
    {"moves", uci_cmd_moves, true},
    {"pf", uci_cmd_pf, false},
};

bool is_trailing_space(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

void tokenize(char* line) {
    curr_tokens.clear();
    for (char* p = line; *p;) {
        if (*p == ' ') {
            *p++ = '\0';
            continue;
        }
        curr_tokens.push_back(p);
        while (*p && *p != ' ') ++p;
    }
    // Trailing white space goes, so "go\r\n" reads as "go". A token of white
    // space alone is no token: the CR of "e2e4 \r\n" or a tab after the last
    // word is padding, not an argument (and a line of it does nothing).
    size_t kept = 0;
    for (char* token : curr_tokens) {
        size_t end = std::strlen(token);
        while (end > 0 && is_trailing_space(token[end - 1])) --end;
        if (end == 0) continue;
        token[end] = '\0';
        curr_tokens[kept++] = token;
    }
    curr_tokens.resize(kept);
}
}  // namespace

bool uci_handlecommand(char* line) {
    tokenize(line);
    const int count = static_cast<int>(curr_tokens.size());
    for (int i = 0; i < count; ++i) {
        for (const Command& command : COMMANDS) {
            if (std::strcmp(curr_tokens[i], command.word) != 0) continue;
            if (command.handler == quit_handler) return false;
            if (command.holds_output) {
                const OutputLock answer;
                command.handler(count - i - 1, curr_tokens.data() + i + 1);
            } else {
                command.handler(count - i - 1, curr_tokens.data() + i + 1);
            }
            // Developer commands print without flushing; an interface reading
            // a pipe must see every answer without waiting for the next one.
            std::fflush(stdout);
            return true;
        }
    }
    return true;
}
