/*
 * Scores a fixed set of chess positions and checks that each result lands inside the range stored
 * with it. testuite_eval zeroes the counters, sends every table row through test_eval and prints
 * one summary line. test_eval builds a board from the row's FEN, evaluates it once and feeds two
 * separate measures: pass or fail, and the distance from the middle of the range. The pass and
 * fail counts live in the testsuite counters, which the perft suite resets and fills as well, so
 * they must be read before another suite starts.
 */
#include "selftest/eval_suite.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "selftest/suite_counters.h"

using testsuite::fail;
using testsuite::success;
using testsuite::total;

// Passing scores add to this sum as well as failing ones, so it can move after a change to the
// evaluation while the pass count stays the same. Calls to test_eval from outside testuite_eval
// keep adding to whatever is already here.
int32_t eval_total_distance = 0;

namespace {
// The tables fill this by position, so the order of the fields is part of their format: swapping
// lower and upper would still compile, but with lower above upper no score could pass. Equal
// bounds demand one exact score, as for startpos with 0, 0.
struct EvalCase {
    const char* label;
    // The rows are not uniform: some give both move counters, some put dashes in their place ("w -
    // - - -") and trial-4 stops after the en passant field. parsing_from_fen has to accept all
    // three forms.
    const char* fen;
    int16_t lower;  // bounds on the score for the side to move, both inclusive
    int16_t upper;
};

// Game and middle-game positions.
constexpr EvalCase GAME_CASES[] = {
    {"startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
    {"pos1", "r1bqkb1r/ppp2ppp/2n1pn2/8/2PPp3/2N1B3/PP3PPP/R2QKBNR w KQkq - 2 6", -150, -10},
    {"pos2", "r7/ppk3p1/2pq1n1p/3p1B2/3P4/2N5/PPP2PPP/1R2R1K1 w - - 0 23", -150, -5},
    {"rd1-game-1", "1rbqk2r/b1p2ppp/p1np1n2/Pp2p3/3PP3/1BP2N2/1P3PPP/RNBQ1RK1 w k - 1 11", 60, 200},
    {"rd1-game-2", "rnbqr1k1/ppb2ppp/2pp1n2/4p3/NPP5/P2P1NP1/4PPBP/R1BQ1RK1 w - - 1 11", 0, 50},
    {"rd1-game-3", "r1b1kb1r/1p1p1ppp/1q2p3/1p2n3/2P2Bn1/2N1P1PP/PP3P2/R2QKB1R w KQkq - 0 11", -550, 50},
    {"rd1-game-4", "1rbq1rk1/ppp2pp1/2n4p/2b1p3/8/2PP1NP1/P1Q1PPBP/R1B2RK1 w - - 2 11", -50, 50},
    {"rd2-game-1", "rnbqr1k1/pp2bppp/5n2/2pP4/2P5/P1N5/1P2B1PP/R1BQK1NR w KQ - 3 11", -40, 40},
    {"rd2-game-2", "r1b1kb1r/ppp2pp1/2p5/4Pn1p/8/2N2N1P/PPP2PP1/R1B2RK1 w - - 0 11", 20, 100},
    {"rd2-game-3", "r1bqk2r/pp3pb1/2n2npp/1N1p4/3p3P/5NP1/PP2PPB1/R1BQ1RK1 w kq - 2 11", -50, 50},
    {"rd2-game-4", "r4rk1/1bpqbppp/p1np1n2/1p2p3/4P3/PB1P1N1P/1PP2PP1/RNBQR1K1 w - - 1 11", -50, 50},
    {"rd3-game-1", "rn1q1rk1/pp3ppp/2p2n2/4N3/Pb1P4/2N2P2/1Pb1PKPP/R1BQ1B1R w - - 1 11", -30, 100},
    {"rd3-game-2", "rnb2rk1/pp2pp1p/3q2p1/2pP4/4P3/2P5/P2Q1PPP/R3KBNR w KQ - 3 11", 10, 100},
    {"rd3-game-3", "rn2k2r/ppp1q1pp/3bpn2/3p4/3P4/3B4/PPP1QPPP/RNB1K2R w KQkq - 0 11", -5, 100},
    {"rd3-game-4", "rn2k2r/p1q1nppp/1p2p3/2ppP3/b2P3P/P1P2N2/2P1BPP1/R1BQK2R w KQkq - 4 11", -5, 60},
    {"king-safety-1", "7r/1p3p1k/2n1p2p/5p2/1p6/2q1PNQ1/r1P2PPP/2KR1B1R w - - 5 21", -1000, -200},
    {"king-safety-2", "1r4k1/2p1q1p1/2p2p1p/3p3P/p2PnB1R/4PQ2/P1P2PP1/2K5 w - - - -", -600, -100},
    {"king-safety-3", "3r2k1/pp3pp1/2pb1q1p/P2p1b2/3P4/2N1B2r/1PPQBPR1/1R4K1 w - - 2 26", -200, 0},
    {"king-safety-4", "3r2k1/R4Rp1/1p6/1P6/1NK1b3/7r/1P6/8 b - - - -", 0, 200},
    {"king-safety-counter-1", "r2q2k1/5ppp/p2br3/1b5Q/3B1P2/2PR4/P1P3PP/5RK1 w - - 0 1", -400, -100},
    {"king-safety-counter-2", "rn1q1r1k/pp2nppp/2p1b3/3pp2Q/1b2P3/1BN2N2/PPPP1PPP/R1B2RK1 b - - 7 10", -100, 20},
    {"trial-1", "1r4k1/4p1p1/4p2p/n7/N2pP2K/P5P1/1PR3P1/8 w - - 0 1", -100, 100},
    {"trial-2", "r3kb1r/p2b1ppp/2p2n2/2p1N3/8/1PB1PP2/P1PP1P1P/R3K2R w KQkq - - -", -250, -100},
    {"trial-3", "6k1/p3rp1p/2P5/3K4/8/5BP1/4P3/8 b - - 2 47", 50, 150},
    {"trial-4", "4r3/1b4r1/1p1kp1p1/1P1pR2p/1K1P1P1P/3BP3/8/R7 w - -", 75, 200},
    {"trial-5 king safety", "2r1nrk1/pppqbpp1/2np3P/8/3PPN2/P3B3/1PP4Q/2K3RR b - - 0 24", -300, 25},
    {"passer", "r5k1/P2R3p/2p5/6p1/2r5/4B2P/5PK1/8 b - - 0 31", -100, 0},
    {"backwards", "1r3rk1/p2p1ppp/b1nN1n2/1p2p3/1P2P1P1/P4P2/B1PR1B1P/2KR4 b - - 0 1", -300, -75},
};

// Endgame pairs: the same material with the colours swapped, run left one first.
constexpr EvalCase ENDGAME_PAIRS[][2] = {
    {{"EG K v kn", "8/8/5K2/8/1n6/5k2/8/8 w - - 0 1", -50, 0}, {"EG KN v k", "8/8/5K2/1N6/8/5k2/8/8 w - - 0 1", 0, 50}},
    {{"EG K v kb", "8/8/5K2/1b6/8/5k2/8/8 w - - 0 1", -60, 0}, {"EG KB v k", "8/8/5K2/8/1B6/5k2/8/8 w - - 0 1", 0, 60}},
    {{"EG K v knn", "8/8/1n3K2/1n6/8/5k2/8/8 w - - 0 1", -100, 0},
     {"EG KNN v k", "8/8/5K2/8/1N6/1N3k2/8/8 w - - 0 1", 0, 100}},
    {{"EG KN v kr", "8/8/1N3K2/8/8/2r2k2/8/8 w - - 0 1", -100, 0},
     {"EG KR v kn", "8/8/2R2K2/8/8/1n3k2/8/8 w - - 0 1", 0, 100}},
    {{"EG KR v krn", "8/8/3R1K2/8/8/1nr2k2/8/8 w - - 0 1", -100, 0},
     {"EG KRN v kr", "8/8/1NR2K2/8/8/3r1k2/8/8 w - - 0 1", 0, 100}},
    {{"EG KN v kbn", "8/8/2N2K2/8/8/1bn2k2/8/8 w - - 0 1", -100, 0},
     {"EG KBN v kn", "8/8/1BN2K2/8/8/2n2k2/8/8 w - - 0 1", 0, 100}},
    {{"EG KB v kbn", "8/8/1B3K2/8/8/1bn2k2/8/8 w - - 0 1", -100, 0},
     {"EG KBN v kb", "8/8/1BN2K2/8/8/1b3k2/8/8 w - - 0 1", 0, 100}},
    {{"EG KN v kbb", "8/8/2N2K2/8/8/bb3k2/8/8 w - - 0 1", -100, 0},
     {"EG KBB v kn", "8/8/BB3K2/8/8/2n2k2/8/8 w - - 0 1", 0, 100}},
    {{"EG Kb v kbb", "8/8/1B3K2/8/8/bb3k2/8/8 w - - 0 1", -100, 0},
     {"EG KBB v kb", "8/8/BB3K2/8/8/1b3k2/8/8 w - - 0 1", 0, 100}},
    {{"EG KB v knn", "8/8/1B3K2/8/8/1nn2k2/8/8 w - - 0 1", -100, 0},
     {"EG KNN v kb", "8/8/1NN2K2/8/8/1b3k2/8/8 w - - 0 1", 0, 100}},
    {{"EG KN v knn", "8/8/1N3K2/8/8/1nn2k2/8/8 w - - 0 1", -100, 0},
     {"EG KNN v kn", "8/8/1NN2K2/8/8/1n3k2/8/8 w - - 0 1", 0, 100}},
    {{"EG KP v kn", "8/8/1P3K2/8/8/1n3k2/8/8 w - - 0 1", 0, 50},
     {"EG KN v kp", "8/8/1N3K2/8/8/1p3k2/8/8 w - - 0 1", -50, 0}},
    {{"EG KP v kb", "8/8/1P3K2/8/8/1b3k2/8/8 w - - 0 1", 0, 50},
     {"EG KB v kp", "8/8/1B3K2/8/8/1p3k2/8/8 w - - 0 1", -50, 0}},
    {{"EG KP v knn", "8/8/1P3K2/8/8/1nn2k2/8/8 w - - 0 1", -200, 0},
     {"EG KNN v kp", "8/8/1NN2K2/8/8/1p3k2/8/8 w - - 0 1", 0, 200}},
    {{"EG K v kp", "8/8/2p2k2/8/8/5K2/8/8 w - - 0 1", -120, 0},
     {"EG KP v k", "8/8/5k2/8/8/2P2K2/8/8 w - - 0 1", 0, 120}},
    {{"EG KN v kpn", "8/8/2pn1k2/8/8/3N1K2/8/8 w - - 0 1", -80, 0},
     {"EG KPN v kn", "8/8/3n1k2/8/8/2PN1K2/8/8 w - - 0 1", 0, 80}},
    {{"EG KB v kpn", "8/8/2pn1k2/8/8/3B1K2/8/8 w - - 0 1", -80, 0},
     {"EG KPN v kb", "8/8/3b1k2/8/8/2PN1K2/8/8 w - - 0 1", 0, 80}},
    {{"EG KB v kpb", "8/8/2pb1k2/8/8/3B1K2/8/8 w - - 0 1", -80, 0},
     {"EG KPB v kb", "8/8/3b1k2/8/8/2PB1K2/8/8 w - - 0 1", 0, 80}},
    {{"EG KN v kpb", "8/8/2pb1k2/8/8/3N1K2/8/8 w - - 0 1", -100, 0},
     {"EG KPB v kn", "8/8/3n1k2/8/8/2PB1K2/8/8 w - - 0 1", 0, 100}},
    {{"EG K v kbn", "8/8/3nbk2/8/8/5K2/8/8 w - - 0 1", -800, -500},
     {"EG KNB v k", "8/8/5k2/8/8/3NBK2/8/8 w - - 0 1", 500, 800}},
    {{"EG K v kr", "8/8/4rk2/8/8/5K2/8/8 w - - 0 1", -600, -400},
     {"EG KR v k", "8/8/5k2/8/8/4RK2/8/8 w - - 0 1", 400, 600}},
    {{"EG KP v kbp", "8/8/2p1bk2/8/8/2P2K2/8/8 w - - 0 1", -500, -300},
     {"EG KPB v kp", "8/8/2p2k2/8/8/2P1BK2/8/8 w - - 0 1", 300, 500}},
};

// Room for any FEN of the suite and for the FEN written back.
constexpr int FEN_TEXT_SIZE = 256;
}  // namespace

// The bounds are seen from the side to move, so in a row with black to move a positive range means
// black stands better. The endgame pairs rely on this: both halves have white to move, and
// swapping the colours turns -50..0 into 0..50.
void test_eval(const char* label, const char* fen, int16_t lower, int16_t upper) {
    char buffer[FEN_TEXT_SIZE];
    const Board board = parsing_from_fen(fen);

    std::printf("testing %s:\n", label);
    // The text printed is made from the parsed board and not copied from fen, so a position that
    // was misread shows up in the output next to its score. The call passes no length, so
    // FEN_TEXT_SIZE has to cover the longest text written.
    parsing_to_fen(&board, buffer);
    std::printf("%s", buffer);
    std::printf("\n");

    const int16_t e = eval_evaluate(&board);
    // Counted before the verdict; exactly one of the three branches below then adds to fail or
    // success, which keeps total equal to their sum.
    ++total;
    // Halving the width, which is not negative when lower <= upper, rounds an odd width towards
    // lower: -5..100 gives -5 + 52 = 47, and -300..25 gives -300 + 162 = -138.
    const int16_t mid = static_cast<int16_t>(lower + (upper - lower) / 2);
    const int16_t off = static_cast<int16_t>(mid - e);
    // The distance is taken without its sign, so scores above and below the middle cannot cancel
    // out. In the range -1000..-200 the middle is -600, so a score of -250 passes and still adds
    // 350.
    eval_total_distance += static_cast<int16_t>(off < 0 ? -off : off);

    std::printf("eval =  %d (<%d, %d>)\n", e, lower, upper);
    // Strict comparisons make a score equal to either bound a pass, as the inclusive bounds of
    // EvalCase require.
    if (e < lower) {
        ++fail;
        std::printf("FAIL: eval = %d below expected bounds = %d\n", e, lower);
    } else if (e > upper) {
        ++fail;
        std::printf("FAIL: eval = %d above expected bounds = %d\n", e, upper);
    } else {
        ++success;
    }
    std::printf("----------------------------------------------\n");
}

// Each call starts from zero, so the suite can be run repeatedly in one process without results
// carrying over.
void testuite_eval() {
    fail = 0;
    success = 0;
    total = 0;
    // Kept apart from the testsuite counters, so it needs its own reset.
    eval_total_distance = 0;
    for (const EvalCase& c : GAME_CASES) test_eval(c.label, c.fen, c.lower, c.upper);
    // The outer loop walks the pairs and the inner one their two halves, so mirrored results are
    // printed next to each other and a difference between the colours is easy to spot.
    for (const auto& pair : ENDGAME_PAIRS)
        for (const EvalCase& c : pair) test_eval(c.label, c.fen, c.lower, c.upper);
    // The casts match the counters to %ld whatever integer type they are declared with. Failures
    // are not printed here; they are total minus success.
    std::printf("EVAL TESTS %ld/%ld (total dist = %d) \n", static_cast<long>(success), static_cast<long>(total),
                eval_total_distance);
}
