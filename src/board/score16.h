#pragma once
// Scores and evaluation terms are 16-bit values: sums run in int and are
// narrowed once, wrapping as 16-bit two's complement does.
#include <cstdint>

// v narrowed to 16 bits.
constexpr int16_t i16(int v) { return static_cast<int16_t>(v); }
// -v narrowed to 16 bits; -(-32768) narrows to -32768.
constexpr int16_t neg(int v) { return static_cast<int16_t>(-v); }
