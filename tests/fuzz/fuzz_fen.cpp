// The FEN reader on raw bytes. An accepted FEN must survive a round trip:
// written back and read again it gives the same position and hash, and the
// written text reads back to itself. The one-string reader must agree with
// reading the split fields. Accepted positions also go through
// move generation, make and take-back, and the evaluation.
#include <cstdint>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "common.h"
#include "eval/evaluate.h"

namespace {
constexpr int FEN_MAX_FIELDS = 6;

// Reads text as parsing_from_fen does, but through parsing_from_fen_parts so
// that a refusal is the reader's own; false when the reader refused it.
bool read_fen(std::string text, Board* out) {
    char* fields[FEN_MAX_FIELDS];
    const int count = fuzz_split_fields(text.data(), fields, FEN_MAX_FIELDS);
    try {
        *out = parsing_from_fen_parts(fields, count);
    } catch (const FuzzFatal&) {
        return false;
    }
    return true;
}

void check_round_trip(const Board& board) {
    fuzz_check_board(board, "read");
    FUZZ_CHECK(board.history_index == 0, "history index after reading");
    for (int i = 1; i < HISTORY_SIZE; ++i) {
        const HistoryEntry& e = board.history[i];
        FUZZ_CHECK(e.hash == 0 && e.en_passant == 0 && e.castling == 0 && e.captured == 0 && e.halfmove_clock == 0,
                   "ring entry " + std::to_string(i) + " not zero after reading");
    }

    const std::string fen = fuzz_fen(board);
    Board again;
    FUZZ_CHECK(read_fen(fen, &again), "the reader refuses its own output: " + fen);
    const std::string difference = board_check_difference(board, again);
    FUZZ_CHECK(difference.empty(), fen + ": read back differs in " + difference);
    const std::string derived = board_check_knowledge_difference(board, again);
    FUZZ_CHECK(derived.empty(), fen + ": read back differs in " + derived);
    FUZZ_CHECK(fuzz_fen(again) == fen, fen + ": written again as " + fuzz_fen(again));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    // The reader sees a C string: a NUL byte ends the text.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));

    Board board;
    const bool accepted = read_fen(text, &board);
    // The one-string reader splits the text itself; it must come to the same.
    Board whole;
    bool whole_accepted = true;
    try {
        whole = parsing_from_fen(text.c_str());
    } catch (const FuzzFatal&) {
        whole_accepted = false;
    }
    FUZZ_CHECK(whole_accepted == accepted, "the one-string reader disagrees on '" + text + "'");
    if (!accepted) return 0;
    const std::string difference = board_check_difference(board, whole);
    FUZZ_CHECK(difference.empty(), "the one-string reader differs in " + difference + " on '" + text + "'");
    check_round_trip(board);
    fuzz_check_moves(board, "fen");
    (void)eval_evaluate(&board);
    return 0;
}
