#pragma once
// Zobrist keys: [c * 384 + t * 64 + s] pieces, [768 + s] castling rights by
// rook square and en-passant squares, [817] black to move.
#include <cstdint>

#include "board/types.h"

inline constexpr int ZOBRIST_KEY_COUNT = 832;
inline constexpr int ZOBRIST_BLACK_TO_MOVE = 817;

namespace zobrist {
extern uint64_t hashes[ZOBRIST_KEY_COUNT];
}  // namespace zobrist

// Draws the keys from the 64-bit Mersenne Twister with the engine's fixed seed.
void zobrist_init();

inline uint64_t zobrist_piece(int c, int t, int sq) { return zobrist::hashes[c * 384 + t * 64 + sq]; }
inline uint64_t zobrist_square(int sq) { return zobrist::hashes[768 + sq]; }

struct Board;
// The hash of the position computed from scratch.
uint64_t zobrist_full_hash(const Board* board);
