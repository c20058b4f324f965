/*
 * Searches fixed chess positions and compares the move found with the one stored beside each
 * position. A set number picks one of four constant tables, and the suite loop passes its rows one
 * at a time to the single-position test, which parses, prints, searches and tallies. The tallies
 * live in counters shared with the other built-in suites, so a suite run zeroes them before its
 * first position. The searches run on the calling thread, so a background search has to be stopped
 * before a suite starts.
 */
#include "selftest/search_suite.h"

#include <cstdio>
#include <span>

#include "board/fen.h"
#include "board/wall_clock.h"
#include "moves/movetext.h"
#include "search/async.h"
#include "search/iterative.h"
#include "selftest/suite_counters.h"

using testsuite::fail;
using testsuite::success;
using testsuite::total;

namespace {

// One row of a suite. The rows are compile-time constants whose text pointers refer to string
// literals, so nothing here is allocated or freed.
struct SearchTest {
    // Only used in the printed output. Labels repeat between sets: suite-x.01 is searched to depth
    // 9 in the first set and to depth 11 in the second.
    const char* label;
    // Coordinate notation: castling is the king's own step (e1c1), and a promotion adds the piece
    // letter, so g7g8n is met only by the knight promotion and not by a queen on the same square.
    const char* expected_move;
    // Part of the test, since a shallower or deeper search of the same position may settle on
    // another move.
    uint8_t depth;
    // Many rows end after the en passant field, without the two move counters, so the parser has
    // to accept that short form.
    const char* fen;
};

// Mixed themes, special moves, endgame studies and a few middle-game tests.
constexpr SearchTest SET_1[] = {
    {"QGA-1", "a4b5", 9, "rnbqkbnr/p3pppp/2p5/1p6/P1pP4/4P3/1P3PPP/RNBQKBNR w KQkq - 0 5"},
    {"QGA-2", "d1f3", 9, "rnbqkbnr/p3pppp/8/1p6/2pP4/4P3/1P3PPP/RNBQKBNR w KQkq - 0 6"},
    {"WAC.001", "g3g6", 9, "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1"},
    {"WAC.003", "e3g3", 9, "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1"},
    {"WAC.004", "h6h7", 9, " r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - "},
    {"UP-1", "g2h1n", 9, "3rQB1k/p5b1/2b4p/8/8/1P6/P4KpP/2R2B1R b - - 0 30"},
    {"UP-2", "b2b1n", 9, "8/8/8/8/8/2K5/1p4R1/2k5 b - - 3 77"},
    {"EP-1", "e4f3", 9, "r3k2r/pbppqpb1/1pn3p1/7p/1N2pPn1/1PP4N/PB1P2PP/2QRKR2 b kq f3 0 1"},
    {"EP-2", "e5f6", 9, "r2q1r2/pbpn2p1/1pn1p1k1/4PpN1/3P4/2PQ4/P4PPP/R1B1R1K1 w - f6 0 15"},
    {"CAST-1", "e8c8", 9, "r3k1K1/2pq4/3p4/p2Pp1b1/1pP1Pp2/1B3PP1/PP1N4/RNBQ1R2 b q - 0 8"},
    {"CAST-2", "e1c1", 9, "r7/p4ppp/B2kpn2/8/8/2P2P2/Pr3P1P/R3K2R w KQ - 0 18"},
    {"DEF-2", "c6f3", 9, "2q2rk1/2p3pp/N1b5/p7/1r3nP1/1PQR1P2/1BP5/3K2R1 b - -"},
    {"STALE-1", "e2b2", 10, "7k/R7/R3p1Q1/4p3/p3B3/P7/KP2r2q/2B5 b - - 0 1"},
    {"MATE#5", "d1e1", 10, "4r3/2R2P1p/1p4pk/p7/5P2/8/1Q3KPP/3q4 b - - 1 35"},
    {"study-5", "a1b1", 27, "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -"},
    {"study-1", "e5f5", 27, "8/8/2p/k1p1K/p1P/P/8/8 w - -"},
    {"study-2", "h8g7", 17, "7K/8/k1P5/7p/8/8/8/8 w - - 0 1"},
    {"HAKMEM70", "g7g8n", 9, "5B2/6P1/1p6/8/1N6/kP6/2K5/8 w - -"},
    {"study-3", "c6c7", 11, "8/8/1KP5/3r4/8/8/8/k7 w - - 0 1"},
    {"suite-x.01", "d6d1", 9, "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -"},
    {"suite-x.12", "d7f5", 9, "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -"},
    {"suite-x.14", "d1d2", 9, "rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Pb2NP1/PB2PPBP/R2Q1RK1 w - -"},
    {"suite-x.15", "g4g7", 9, "2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - -"},
    {"suite-x.16", "d2e4", 9, "r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq -"},
    {"suite-x.21", "f5h6", 9, "3rn2k/ppb2rpp/2ppqp2/5N2/2P1P3/1P5Q/PB3PPP/3RR1K1 w - -"},
};

// Six of these positions (01, 12, 14, 15, 16 and 21) are also in the first set at depth 9; here
// the depths run from 11 to 15, so this set takes a longer look at them.
constexpr SearchTest SET_2[] = {
    {"suite-x.01", "d6d1", 11, "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -"},
    {"suite-x.02", "d4d5", 13, "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -"},
    {"suite-x.03", "f6f5", 13, "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - -"},
    {"suite-x.04", "e5e6", 11, "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -"},
    {"suite-x.05", "c3d5", 13, "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - -"},
    {"suite-x.06", "g5g6", 15, "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - -"},
    {"suite-x.07", "h5f6", 13, "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - -"},
    {"suite-x.08", "f4f5", 15, "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -"},
    {"suite-x.09", "f4f5", 11, "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - -"},
    {"suite-x.10", "c6e5", 13, "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - -"},
    {"suite-x.11", "f2f4", 11, "2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w - -"},
    {"suite-x.12", "d7f5", 11, "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -"},
    {"suite-x.13", "b2b4", 11, "r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w - -"},
    {"suite-x.14", "d1d2", 11, "rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Pb2NP1/PB2PPBP/R2Q1RK1 w - -"},
    {"suite-x.15", "g4g7", 11, "2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - -"},
    {"suite-x.16", "d2e4", 11, "r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq -"},
    {"suite-x.17", "h7h5", 11, "r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - -"},
    {"suite-x.18", "c5b3", 11, "r1bq1rk1/pp2ppbp/2np2p1/2n5/P3PP2/N1P2N2/1PB3PP/R1B1QRK1 b - -"},
    {"suite-x.19", "e8e4", 11, "3rr3/2pq2pk/p2p1pnp/8/2QBPP2/1P6/P5PP/4RRK1 b - -"},
    {"suite-x.20", "g3g4", 11, "r4k2/pb2bp1r/1p1qp2p/3pNp2/3P1P2/2N3P1/PPP1Q2P/2KRR3 w - -"},
    {"suite-x.21", "f5h6", 11, "3rn2k/ppb2rpp/2ppqp2/5N2/2P1P3/1P5Q/PB3PPP/3RR1K1 w - -"},
    {"suite-x.22", "b7e4", 13, "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -"},
    {"suite-x.23", "f7f6", 11, "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -"},
    {"suite-x.24", "f2f4", 11, "r2qnrnk/p2b2b1/1p1p2pp/2pPpp2/1PP1P3/PRNBB3/3QNPPP/5RK1 w - -"},
};

// The set that "bench" runs.
constexpr SearchTest SET_3[] = {
    {"WAC.001", "g3g6", 11, "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1"},
    {"WAC.002", "b3b2", 18, "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - -"},
    {"WAC.003", "e3g3", 11, "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1"},
    {"WAC.004", "h6h7", 11, "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - "},
    {"WAC.005", "c6c4", 11, "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -"},
    {"WAC.006", "b6b7", 11, "7k/p7/1R5K/6r1/6p1/6P1/8/8 w - -"},
    {"WAC.007", "g4e3", 11, "rnbqkb1r/pppp1ppp/8/4P3/6n1/7P/PPPNPPP1/R1BQKBNR b KQkq -"},
    {"WAC.008", "e7f7", 11, "r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - -"},
    {"WAC.009", "d6h2", 11, "3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - -"},
    {"WAC.010", "h4h7", 11, "2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - -"},
    {"WAC.011", "f3c6", 11, "r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq -"},
    {"WAC.012", "g4f3", 11, "4k1r1/2p3r1/1pR1p3/3pP2p/3P2qP/P4N2/1PQ4P/5R1K b - -"},
    {"WAC.013", "f1f8", 11, "5rk1/pp4p1/2n1p2p/2Npq3/2p5/6P1/P3P1BP/R4Q1K w - -"},
    {"WAC.014", "h3h7", 11, "r2rb1k1/pp1q1p1p/2n1p1p1/2bp4/5P2/PP1BPR1Q/1BPN2PP/R5K1 w - -"},
    {"WAC.015", "b8b7", 11, "1R6/1brk2p1/4p2p/p1P1Pp2/P7/6P1/1P4P1/2R3K1 w - -"},
    {"WAC.016", "e2c3", 11, "r4rk1/ppp2ppp/2n5/2bqp3/8/P2PB3/1PP1NPPP/R2Q1RK1 w - -"},
    {"WAC.017", "c4e5", 11, "1k5r/pppbn1pp/4q1r1/1P3p2/2NPp3/1QP5/P4PPP/R1B1R1K1 w - -"},
    {"WAC.018", "a8h8", 23, "R7/P4k2/8/8/8/8/r7/6K1 w - -"},
    {"WAC.019", "c5c6", 11, "r1b2rk1/ppbn1ppp/4p3/1QP4q/3P4/N4N2/5PPP/R1B2RK1 w - -"},
    {"WAC.020", "d7b5", 11, "r2qkb1r/1ppb1ppp/p7/4p3/P1Q1P3/2P5/5PPP/R1B2KNR b kq -"},
};

// WAC.002 appears here at depth 21 and in the third set at depth 18, with the same expected move.
constexpr SearchTest SET_4[] = {
    {"trial-1", "g4f2", 9, "7k/2p5/rp6/5p1p/3RbQnP/6PK/2qB4/3R4 b - - 4 38"},
    {"trial-2", "d4c4", 11, "5q1k/8/1PQp2p1/1p2p2p/3r3P/5BP1/3P4/4K3 b - - 0 40"},
    {"trial-3", "e8d7", 10, "r1bqk2r/pp2b2p/2np4/2pQpp2/2P1P3/5N2/PP2BPPP/R1B2RK1 b kq - 1 11"},
    {"trial-4", "e2f3", 13, "8/r4q1k/2P1QP1b/3p1P2/p7/6RP/P1r1K1B1/5R2 w - - 3 38"},
    {"trial-5", "e4f5", 13, "rn3rk1/pp3ppp/1qp5/3pN3/4B3/2P3P1/PPP2P1P/R1BQ1bK1 w - - 0 13"},
    {"WAC.002", "b3b2", 21, "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - -"},
    {"SAC-1", "d3h7", 14, "3rr1k1/1pqb1ppp/p7/2bp2P1/3B1P2/P2B1Q2/1PP4P/4RR1K w - - -"},
    {"study-4", "d5c6", 21, "8/8/7p/3KNN1k/2p4p/8/3P2p1/8 w - - "},
};

// Returns a view and copies no rows. The view stays valid after the return because the tables have
// static storage, and it carries the length, so a table can grow without a change here.
std::span<const SearchTest> search_set(int set) {
    switch (set) {
        case 1: return SET_1;
        case 2: return SET_2;
        case 3: return SET_3;
        case 4: return SET_4;
        // An unknown number gives an empty view rather than an error: the suite loop then runs
        // zero times and the summary reads 0/0.
        default: return {};
    }
}
}  // namespace

// Adds to the counters without resetting them, so a direct call continues the tally of whatever
// ran before. Each completed call raises the total by one and exactly one of the other two
// counters, which keeps total equal to success plus fail after a reset.
void test_search(const char* label, const char* expected_move, const char* fen, uint8_t depth) {
    const Board board = parsing_from_fen(fen);

    std::printf("\ntesting %s ...\n", label);
    // Printed before the search, so the position is already in the output ahead of the search's
    // own reports.
    parsing_printboard(&board);
    std::printf("\n");

    // Converted from the text alone, without the board, so nothing at this point checks that the
    // expected move is legal in the position.
    const Move expected = parsing_move_from_uci(expected_move);
    // Runs in this thread and returns once the search is over, unlike the asynchronous search
    // behind the go command.
    const Move found = search_iterative(&board, depth, true);
    // Compares whole move codes, so the right squares with the wrong promotion piece count as a
    // failure.
    if (found == expected) {
        ++success;
    } else {
        // The codes as they are: a search that found no move shows a1a1.
        char expected_text[MOVE_TEXT_SIZE], found_text[MOVE_TEXT_SIZE];
        parsing_move_code_to_text(expected, expected_text);
        parsing_move_code_to_text(found, found_text);
        // If QGA-1 came back with d1f3, the line would read: SEARCH FAIL: 'QGA-1' depth=9 (should
        // a4b5 was d1f3). The depth tells apart rows that share a label across sets.
        std::printf("SEARCH FAIL: '%s' depth=%d (should %s was %s) \n", label, depth, expected_text, found_text);
        ++fail;
    }
    ++total;
    // Output to a pipe or file is normally held in a buffer; flushing here shows each result as
    // soon as its position is done, which matters when one search takes long.
    std::fflush(stdout);
}

// The caller must have ended any running search first, as the test and bench commands do, because
// the table and killers are shared with it.
void testsuite_search(int set) {
    // The full test command runs the perft suite just before this one; without the reset its
    // counts would be added to the search result.
    fail = 0;
    success = 0;
    total = 0;
    // A "stop" that arrived while no search ran must not end the first
    // position after its first iteration.
    search_clear_stop();
    // Taken once for the whole set, so the reported time also covers parsing and printing, not
    // just searching.
    const long long begin = wall_clock_ms();

    // Nothing is cleared between positions: each search finds the table and
    // killers the previous ones left, as in a game.
    for (const SearchTest& t : search_set(set)) test_search(t.label, t.expected_move, t.fen, t.depth);

    // Dividing by a floating-point 1000 keeps the milliseconds: 12345 ms prints as 12.345s.
    std::printf("time %.3fs\n", static_cast<double>(wall_clock_ms() - begin) / 1000.0);
    // Failures are not printed as a number of their own; they are the difference, so 23/25 means
    // two positions failed. The casts make the 32-bit counters match the format.
    std::printf("SEARCH TESTS %lld/%lld \n", static_cast<long long>(success), static_cast<long long>(total));
    std::fflush(stdout);
}
