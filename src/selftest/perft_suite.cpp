/*
 * Checks move generation by counting the move sequences from known positions and comparing the
 * counts with expected ones, depth by depth. testsuite_perft clears the shared testsuite counters,
 * calls test_perft once per position and then prints the total time and a verdict. test_perft
 * takes its expected counts as a variable argument list closed by 0, and each count is a test of
 * its own, so the totals number depths and not positions.
 */
#include "selftest/perft_suite.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "board/fen.h"
#include "board/wall_clock.h"
#include "moves/perft.h"
#include "selftest/suite_counters.h"

using testsuite::fail;
using testsuite::success;
using testsuite::total;

namespace {
// Longest list of expected counts one position may carry.
constexpr int MAX_SUITE_DEPTH = 100;
}  // namespace

// The nth number after label is the count expected at depth n. The startpos list 20, 400, 8902,
// 197281, 4865609, 0 therefore runs depths 1 to 5 and adds five to total; the sixth read finds the
// 0 and stops.
void test_perft(const char* fen, const char* label, ...) {
    const Board board = parsing_from_fen(fen);

    const long long begin = wall_clock_ms();
    std::printf("perft '%s' %s \n", label, fen);

    va_list expected_counts;
    va_start(expected_counts, label);
    for (int depth = 1; depth <= MAX_SUITE_DEPTH; ++depth) {
        // Each count is read as an int, so it must be passed as one: a literal too large for int
        // would have another type and make this read undefined. The largest in the suite,
        // 677864932, fits in 32 bits.
        const int expected = va_arg(expected_counts, int);
        // The closing 0 is what ends a list. Without it the loop would go on to read arguments
        // that were never passed, since MAX_SUITE_DEPTH lies far beyond the length of these lists.
        if (expected <= 0) break;
        std::printf("  (%d) %lld / ", depth, static_cast<long long>(expected));
        // The line has no newline yet and the deeper counts can take a while, so it is flushed to
        // show which depth is being worked on.
        std::fflush(stdout);
        // Every depth is counted afresh from the root, so a mismatch first appears at the
        // shallowest depth that reveals it, and later depths still run after a failure.
        const uint64_t found = perft_count(&board, depth);
        ++total;
        // expected is above 0 here, so the conversion to unsigned keeps its value.
        if (found == static_cast<uint64_t>(expected)) {
            std::printf("%lld ok\n", static_cast<long long>(expected));
            ++success;
        } else {
            std::printf("%lld fail!\n", static_cast<long long>(found));
            ++fail;
        }
    }
    va_end(expected_counts);

    // The clock counts milliseconds, so 1234 prints as 1.234s. The time covers all depths of this
    // position but not the parsing of its FEN.
    std::printf("-> time = %.3fs\n", static_cast<double>(wall_clock_ms() - begin) / 1000.0);
    std::fflush(stdout);
}

void testsuite_perft() {
    fail = 0;
    success = 0;
    total = 0;
    const long long begin = wall_clock_ms();
    std::printf("running perft suite 1 ...\n");

    // Counts for depth 1, 2, ...; each list ends with 0.
    test_perft("8/8/8/8/8/8/8/KNknNnNn w - -", "king and knights", 11, 97, 1223, 12956, 172980, 2131736, 30372864,
               400749102, 0);
    test_perft("8/4k3/5b2/6b1/7B/8/K7/3B4 b - -", "king and bishops", 20, 281, 5264, 83927, 1643419, 28323482,
               555907709, 0);
    test_perft("3r4/8/4Rrk1/8/8/2K5/8/5R2 b - -", "king and rooks", 21, 560, 12318, 321441, 7574907, 194127344, 0);
    test_perft("8/8/2q1k3/8/3Q4/3K4/8/8 w - -", "king and queens", 27, 488, 9364, 186469, 3613112, 71282116, 0);
    test_perft("3b4/7b/bN3k2/1N3B2/2N5/2K5/b3N3/5b1b w - -", "knight bishop mix", 39, 1073, 37230, 1133543, 36427345,
               0);
    test_perft("rrN1n1b1/8/1bk5/2Bn4/3K1n2/8/8/RR2N2B w - -", "knight bishop rook mix", 30, 800, 23877, 695332,
               21871950, 677864932, 0);
    test_perft("7N/4b1k1/2b2q2/n6n/4B3/1RR5/1K4N1/B5Q1 w - -", "knight bishop rook queen mix", 38, 1311, 50378, 1873719,
               76806199, 0);
    test_perft("8/p4p2/pk6/2p2PP1/2P3p1/2p5/3PK2P/8 w - -", "king and pawns", 13, 116, 1324, 12971, 136902, 1435651,
               14445736, 161693685, 0);
    // The king on c5 is in check from the d4 pawn. The 7 moves are six king moves plus the en
    // passant capture on d3, which removes the checking pawn; losing the d3 field would give 6.
    test_perft("8/8/8/2k5/2pP4/4K3/8/8 b - d3", "pinned pawns", 7, 46, 333, 2615, 19301, 144498, 1070695, 7970196, 0);
    test_perft("8/8/8/3k4/2p1pP2/1Q1N4/1K4B1/8 b - f3", "pinned pawns 2", 6, 171, 1197, 33411, 229529, 6543487,
               45516045, 0);
    // Of the 21 first moves 12 are promotions: c8, g8 and the capture on b8, with four pieces to
    // choose from each time.
    test_perft("1q2b3/k1P1P1P1/8/8/P7/8/1PK5/8 w - - 0 1", "many promotions", 21, 371, 6868, 143159, 2885103, 65006419,
               0);
    test_perft("7N/2P1b1k1/P1b2q2/n3p2n/2p1B3/1RP4p/1K2PpN1/B5Q1 w - -", "supermix", 39, 1537, 57922, 2414933, 89885954,
               0);
    test_perft("2kr3r/1p1bbp2/p1pn1qpp/Q1Pp3P/N5P1/5BB1/PP1RPP2/2K4R w - -", "slav mix", 40, 1263, 48539, 1564456,
               60833544, 0);
    test_perft("r3k2r/1ppb1ppp/p1n1pq2/3p4/P1PPn3/3BPN2/PB1Q1PPP/R3K2R w KQkq - 2 12", "castling opportunities", 37,
               1724, 63031, 2831006, 102716627, 0);
    // The 20 first moves are 16 by pawns and 4 by knights; black has as many replies to each,
    // hence 400.
    test_perft("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "startpos", 20, 400, 8902, 197281, 4865609, 0);
    test_perft("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", "e2e4 e7e5", 29, 835, 24825, 728887,
               22273312, 0);
    test_perft("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "kiwi", 48, 2039, 97862, 4085603,
               193690690, 0);
    test_perft("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "enpassant pinned", 14, 191, 2812, 43238, 674624, 11030083,
               178633661, 0);
    // Capturing on d3 would take both pawns off the fourth rank and open the line from the rook on
    // a4 to the king on g4. The 21 leaves that capture out.
    test_perft("8/6bb/8/8/R1pP2k1/4P3/P7/K7 b - d3", "enpassant pinned 2", 21, 206, 4135, 53486, 1045344, 14963066, 0);
    test_perft("8/2p5/3p4/KP5r/1R2p2k/5P2/3P4/8 w - - 0 1", "enpassant pinned 3", 13, 193, 2577, 42483, 613076,
               10609291, 0);
    test_perft("2r3k1/1q1nbppp/r3p3/3pP3/pPpP4/P1Q2N2/2RN1PPP/2R4K b - b3 0 23", "enpassant 2", 46, 1356, 56661,
               1803336, 72293225, 0);
    test_perft("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", "carnage", 6, 264, 9467, 422333,
               15833292, 0);
    // The carnage position with colours and ranks mirrored, so its counts must be the same; a
    // failure in only one of the two points to code that treats the colours differently.
    test_perft("r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", "carnage inversed", 6, 264, 9467,
               422333, 15833292, 0);
    test_perft("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", "bugsy", 44, 1486, 62379, 2103487, 89941194,
               0);
    test_perft("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", "altsy", 46, 2079, 89890,
               3894594, 164075551, 0);
    test_perft("rnbqkbnr/pPppppp1/8/8/8/8/1PPPPPpP/RNBQKBNR w KQkq - 0 5", "promo", 31, 957, 28885, 919300, 29394458,
               0);
    test_perft("8/2k1r3/3r4/8/8/1R6/2K3R1/8 w - -", "king and rooks 2", 29, 792, 21085, 558207, 14687292, 0);
    test_perft("8/2k5/b6b/8/8/1B6/2K5/6B1 w - -", "king and bishops 2", 18, 337, 6620, 123940, 2470048, 46688664, 0);
    test_perft("8/2k1nn2/8/8/8/8/2K2NN1/8 w - -", "king and knights 2", 18, 359, 6176, 114053, 1911342, 0);
    test_perft("8/2k2q2/3q4/8/8/8/1QK3Q1/8 w - -", "king and queens 2", 40, 1478, 46412, 1572567, 0);
    test_perft("8/p1k4p/8/8/8/8/2K1P1P1/8 w - -", "king and pawns 2", 12, 144, 1535, 16290, 162078, 1611733, 15412327,
               0);
    test_perft("5nkb/5p1p/Q2B2p1/8/P7/5BKP/6P1/6q1 w - - 4 33", "xray", 35, 1024, 31389, 934526, 28882969, 0);

    std::printf("-> total time = %.3fs\n", static_cast<double>(wall_clock_ms() - begin) / 1000.0);
    // A single wrong depth in any position is enough to take the second branch.
    if (success == total)
        std::printf("all test ok %lld/%lld \n", static_cast<long long>(success), static_cast<long long>(total));
    else
        std::printf("some tests failed %lld/%lld !! \n", static_cast<long long>(success),
                    static_cast<long long>(total));
    std::fflush(stdout);
}
