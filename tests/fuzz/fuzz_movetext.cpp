// UCI move text. The reader is checked against the text's own reading (from,
// to and promotion field, or a refusal exactly when the text is malformed);
// an accepted code is tested for legality on a few fixed positions, and
// where it is legal it is made and taken back, which must restore the Board.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "common.h"
#include "moves/makemove.h"
#include "moves/movegen.h"
#include "moves/movetext.h"
#include "test_positions.h"

namespace {

struct Position {
    const char* label;
    Board board;
};

Board after_moves(const char* fen, const std::vector<const char*>& moves) {
    Board board = parsing_from_fen(fen);
    for (const char* text : moves) makemove_makef(&board, parsing_move_from_uci(text));
    return board;
}

// One move short of the ring's end: the next make wraps the index to 0.
Board ring_end() {
    std::vector<const char*> moves;
    const char* dance[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 255; ++i) moves.push_back(dance[i % 4]);
    return after_moves(START_FEN, moves);
}

const std::vector<Position>& positions() {
    static const std::vector<Position> all = {
        {"start", parsing_from_fen(START_FEN)},
        {"kiwipete", parsing_from_fen(KIWI_FEN)},
        {"en passant", parsing_from_fen(EN_PASSANT_FEN)},
        {"promotions", parsing_from_fen("r3k3/1P4P1/8/8/8/8/1p4p1/R3K2R b KQq - 0 1")},
        {"after moves", after_moves(START_FEN, {"e2e4", "d7d5", "e4e5", "f7f5"})},
        {"ring end", ring_end()},
    };
    return all;
}

bool is_file(char ch) { return ch >= 'a' && ch <= 'h'; }
bool is_rank(char ch) { return ch >= '1' && ch <= '8'; }

// The code the text stands for, or -1 when the text must be refused.
int expected_code(const std::string& text) {
    if (text.size() < 4) return -1;
    if (!is_file(text[0]) || !is_rank(text[1]) || !is_file(text[2]) || !is_rank(text[3])) return -1;
    const int from = (text[0] - 'a') + 8 * (text[1] - '1');
    const int to = (text[2] - 'a') + 8 * (text[3] - '1');
    int promotion = 0;
    if (text.size() == 5) {
        const char* letters = "kqrbnp";
        const char* p = text[4] ? std::strchr(letters, text[4]) : nullptr;
        promotion = p ? static_cast<int>(p - letters) : 6;
    }
    return from + 64 * to + 4096 * promotion;
}

bool in_list(const Board& board, Move move) {
    MoveListEntry list[MOVE_LIST_CAPACITY];
    const int count = movegen_generate_legal(&board, list);
    for (int i = 0; i < count; ++i)
        if (entry_move(list[i]) == move) return true;
    return false;
}

void make_and_take_back(const Position& position, Move move, const std::string& text) {
    const Board& board = position.board;
    const std::string where = std::string(position.label) + " " + text;
    Board work = board;
    makemove_makef(&work, move);
    fuzz_check_board(work, where.c_str());
    if (board.side_to_move == white) makemove_takeback<black>(&work, move);
    else makemove_takeback<white>(&work, move);
    const std::string difference = board_check_difference(work, board);
    FUZZ_CHECK(difference.empty(), where + ": take-back differs in " + difference);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    const std::vector<Position>& all = positions();
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));

    const int expected = expected_code(text);
    Move move = 0;
    try {
        move = parsing_move_from_uci(text.c_str());
    } catch (const FuzzFatal&) {
        FUZZ_CHECK(expected < 0, "refused well-formed text '" + text + "'");
        return 0;
    }
    FUZZ_CHECK(expected >= 0, "accepted malformed text '" + text + "'");
    FUZZ_CHECK(move == expected,
               "'" + text + "' read as " + std::to_string(move) + ", not " + std::to_string(expected));

    // The writer's text reads back to the same code for every field it can write.
    if (move_promotion(move) <= pawn) {
        char written[MOVE_TEXT_SIZE];
        parsing_move_to_text(move, written);
        if (move != 0) {
            try {
                FUZZ_CHECK(parsing_move_from_uci(written) == move, "'" + std::string(written) + "' does not read back");
            } catch (const FuzzFatal&) {
                fuzz_fail("written move text refused", written);
            }
        }
    }

    for (const Position& position : all) {
        const bool valid = parsing_is_valid_move(&position.board, move);
        FUZZ_CHECK(valid == in_list(position.board, move), std::string(position.label) + ": legality of " + text);
        if (valid) make_and_take_back(position, move, text);
    }
    return 0;
}
