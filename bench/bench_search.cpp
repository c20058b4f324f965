// Search speed: "bench" (set 3 of the search suite) with its total nodes,
// time and nodes per second, then, where the Debian engine glaurung is
// installed, the same positions' speed side by side with it.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/zobrist.h"
#include "engine_process.h"
#include "moves/attacks.h"
#include "search/iterative.h"
#include "search/reporter.h"
#include "search/transposition.h"
#include "selftest/search_suite.h"
#include "uci/output.h"

namespace {
using namespace engine_process;

// Node counts are recovered from printed text: captured diverts standard output while a search
// runs, searched_nodes adds up the reports in it, and now_ms readings around the run give the
// time. main does this first for the suite and then for each entry of COMPARED, handing glaurung
// the time our own search took. The attack tables, the hash keys, the reporter and the
// transposition table are set up before the first search. Overall speeds divide summed nodes by
// summed milliseconds, so longer searches weigh more.
constexpr const char* GLAURUNG = "/usr/games/glaurung";

// Middle games of set 3 where neither engine finds a forced mate early, so
// both search the whole given time.
struct Position {
    const char* label;
    const char* fen;
    // Limits our search only; glaurung is limited by time instead.
    uint8_t depth;
};
constexpr Position COMPARED[] = {
    {"WAC.007", "rnbqkb1r/pppp1ppp/8/4P3/6n1/7P/PPPNPPP1/R1BQKBNR b KQkq - 0 1", 13},
    {"WAC.016", "r4rk1/ppp2ppp/2n5/2bqp3/8/P2PB3/1PP1NPPP/R2Q1RK1 w - - 0 1", 13},
    {"WAC.019", "r1b2rk1/ppbn1ppp/4p3/1QP4q/3P4/N4N2/5PPP/R1B2RK1 w - - 0 1", 13},
    {"WAC.020", "r2qkb1r/1ppb1ppp/p7/4p3/P1Q1P3/2P5/5PPP/R1B2KNR b kq - 0 1", 13},
};

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs f with standard output going to a temporary file; returns what it printed.
std::string captured(const std::function<void()>& f) {
    // Text still buffered must leave before descriptor 1 is redirected, or it would land in the
    // temporary file and in the result.
    std::fflush(stdout);
    const int saved = dup(1);
    FILE* tmp = std::tmpfile();
    dup2(fileno(tmp), 1);
    f();
    // Flushed while descriptor 1 still names the temporary file; after the switch back, the tail
    // would go to the real output and be lost from the result.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    // Descriptor 1 and tmp shared one file offset, which the writes moved to the end, so reading
    // has to start over from the beginning.
    std::rewind(tmp);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, tmp)) > 0;) text.append(buffer, n);
    std::fclose(tmp);
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    // Only text closed by a newline becomes a line: "a\n\nb" yields "a" and an empty line, without
    // "b".
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

// Every iteration's nodes: each report counts its own iteration plus one.
unsigned long long searched_nodes(const std::string& output) {
    unsigned long long total = 0;
    for (const std::string& line : lines_of(output)) {
        // Other "info depth" lines, those without a score, are left out of the sum. Two reports
        // with nodes 21 and 101 add 20 + 100 = 120.
        if (line.rfind("info depth ", 0) == 0 && line.find(" score ") != std::string::npos)
            total += static_cast<unsigned long long>(number_after(line, " nodes ") - 1);
    }
    return total;
}

struct Speed {
    unsigned long long nodes = 0;
    long long ms = 0;
    // Multiplying first keeps the precision of the integer division: 1500000 nodes in 600 ms give
    // 2500000. A time of 0 ms gives 0 rather than a division by zero.
    unsigned long long nps() const { return ms > 0 ? nodes * 1000 / static_cast<unsigned long long>(ms) : 0; }
};

// Runs glaurung on one thread for ms milliseconds; its own nodes and time.
Speed glaurung(const char* fen, long long ms) {
    Engine e;
    Speed speed;
    const std::string commands =
        "uci\nsetoption name Threads value 1\nsetoption name Hash value 128\nucinewgame\n"
        "position fen " +
        std::string(fen) + "\ngo movetime " + std::to_string(ms) + "\n";
    if (start(e, {GLAURUNG}) && send(e, commands)) {
        for (std::string line; next_line(e, line) && line.rfind("bestmove", 0) != 0;) {
            const long long nodes = number_after(line, " nodes ");
            const long long time = number_after(line, " time ");
            if (line.rfind("info", 0) == 0 && nodes >= 0 && time >= 0)
                speed = {static_cast<unsigned long long>(nodes), time};
        }
    }
    finish(e);
    return speed;
}
}  // namespace

int main() {
    // A comparison engine that dies must not take the bench down with it.
    std::signal(SIGPIPE, SIG_IGN);
    attacks_init();
    zobrist_init();
    search_set_printing_reporter(uci_printing_reporter);
    if (!transpositions_init()) {
        std::printf("could not allocate the transposition table\n");
        return 1;
    }

    // "bench" itself, exactly as the command runs it.
    const long long bench_start = now_ms();
    const std::string bench_output = captured([] { testsuite_search(3); });
    Speed bench{searched_nodes(bench_output), now_ms() - bench_start};
    for (const std::string& line : lines_of(bench_output)) {
        if (line.rfind("SEARCH TESTS", 0) == 0 || line.rfind("SEARCH FAIL", 0) == 0) std::printf("%s\n", line.c_str());
    }
    std::printf("bench: %llu nodes in %lld ms, %llu nodes per second\n", bench.nodes, bench.ms, bench.nps());

    if (access(GLAURUNG, X_OK) != 0) {
        std::printf("%s is not installed: no comparison\n", GLAURUNG);
        std::printf("total nodes %llu\n", bench.nodes);
        return 0;
    }

    Speed ours_total, theirs_total;
    for (const Position& p : COMPARED) {
        transpositions_clear();
        const Board board = parsing_from_fen(p.fen);
        const long long start_ms = now_ms();
        const std::string output = captured([&] { search_iterative(&board, p.depth, true); });
        const Speed ours{searched_nodes(output), now_ms() - start_ms};
        const Speed theirs = glaurung(p.fen, ours.ms > 200 ? ours.ms : 200);
        std::printf(
            "%-8s talvik depth %2d: %10llu nodes %6lld ms %9llu nps | glaurung: %10llu nodes %6lld ms %9llu nps\n",
            p.label, p.depth, ours.nodes, ours.ms, ours.nps(), theirs.nodes, theirs.ms, theirs.nps());
        ours_total.nodes += ours.nodes;
        ours_total.ms += ours.ms;
        theirs_total.nodes += theirs.nodes;
        theirs_total.ms += theirs.ms;
    }
    const double ratio = theirs_total.nps()
                             ? static_cast<double>(ours_total.nps()) / static_cast<double>(theirs_total.nps())
                             : 0.0;
    std::printf("same positions, same time: talvik %llu nps, glaurung %llu nps, ratio %.2f\n", ours_total.nps(),
                theirs_total.nps(), ratio);
    std::printf("total nodes %llu\n", bench.nodes);
    transpositions_free();
    return 0;
}
