#pragma once
// Shared pieces of the fuzz targets: start-up, the recoverable fatal path,
// field splitting and the Board checks the invariants are stated with (the
// comparisons themselves are the tests' shared board_check.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/board.h"
#include "board_check.h"

// Thrown in place of ending the process when require fails. Only the
// harness installs the handler that throws it; the engine never sees it.
struct FuzzFatal {};

// Builds the attack tables and Zobrist keys once and turns require's exit
// into a FuzzFatal exception.
void fuzz_init();

// A broken invariant: prints what and why on standard error and aborts, which
// libFuzzer and the replay driver both report as a crash.
[[noreturn]] void fuzz_fail(const char* what, const std::string& detail);

#define FUZZ_CHECK(condition, detail)                      \
    do {                                                   \
        if (!(condition)) fuzz_fail(#condition, (detail)); \
    } while (0)

// Splits text in place at runs of blanks into at most max_fields fields, the
// way the FEN reader splits one string; returns the number of fields.
int fuzz_split_fields(char* text, char** fields, int max_fields);

// The Board's FEN as the writer gives it; checks that it fits the buffer.
std::string fuzz_fen(const Board& board);

// Checks what must hold for every Board the engine builds or moves on
// (board_check_fault) and that its FEN fits the writer's buffer.
void fuzz_check_board(const Board& board, const char* context);

// Plays every legal move of the side to move and takes it back, checking the
// Board after each make and that the take-back restores it; the tactical
// list must be the full list cut down to captures and promotion pushes.
void fuzz_check_moves(const Board& board, const char* context);

// Lines of input text; a NUL byte ends its line, as it ends a C string.
template <class F>
void fuzz_for_each_line(const uint8_t* data, size_t size, F&& f) {
    size_t begin = 0;
    while (begin <= size) {
        size_t end = begin;
        while (end < size && data[end] != '\n') ++end;
        if (end == size && begin == size) break;
        std::string line(reinterpret_cast<const char*>(data + begin), end - begin);
        line.resize(std::char_traits<char>::length(line.c_str()));
        if (!f(line)) break;
        begin = end + 1;
    }
}
