'use strict';
// The test positions that several JavaScript tests share, by the names that
// the C++ and Python tests know them by (test_positions.h, positions.py).

// The perft suites' busiest position: castling both ways, pins, promotions.
exports.KIWI_FEN = 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1';
// White mates by Ra8.
exports.MATE_IN_ONE_FEN = '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1';
// Black to move and a queen up.
exports.BLACK_QUEEN_UP_FEN = '4k3/3q4/8/8/8/8/8/4K3 b - - 0 1';
// The two kings alone: a position both the page and the engine play.
exports.BARE_KINGS_FEN = '8/8/8/8/8/8/8/K1k5 w - - 0 1';
