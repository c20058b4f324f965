// The SAN reader of the EPD runner. The first input byte picks one of the
// suite positions, the rest is the move text (up to a NUL byte). A move the
// reader hands back must be legal there (castling excepted: it is taken
// without tests), must make and take back cleanly, and a check mark added
// to the text must not change the reading.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "common.h"
#include "moves/makemove.h"
#include "moves/movetext.h"
#include "test_positions.h"
#include "uci/san.h"

namespace {

const std::vector<Board>& positions() {
    static const std::vector<Board> all = [] {
        std::vector<Board> boards;
        for (const char* fen : SUITE_POSITIONS) boards.push_back(parsing_from_fen(fen));
        return boards;
    }();
    return all;
}

// The move read, or -1 when the reader refused the text.
int read_san(const Board& board, const std::string& text) {
    try {
        return parsing_move_from_san(&board, text.c_str());
    } catch (const FuzzFatal&) {
        return -1;
    }
}

bool is_castling(Move move) {
    return move == MOVE_WHITE_CASTLE_KING || move == MOVE_WHITE_CASTLE_QUEEN || move == MOVE_BLACK_CASTLE_KING ||
           move == MOVE_BLACK_CASTLE_QUEEN;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_init();
    if (size == 0) return 0;
    const int index = data[0] % SUITE_POSITION_COUNT;
    const Board& board = positions()[index];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text.resize(std::strlen(text.c_str()));
    const std::string where = std::string(SUITE_POSITIONS[index]) + " '" + text + "'";

    const int result = read_san(board, text);
    // Check marks and annotations carry nothing; "+" fits while the text
    // stays within the reader's seven characters.
    if (text.size() < 7) FUZZ_CHECK(read_san(board, text + "+") == result, where + ": a '+' changes the reading");
    if (result < 0) return 0;

    const Move move = static_cast<Move>(result);
    const bool legal = parsing_is_valid_move(&board, move);
    if (!legal) {
        FUZZ_CHECK(is_castling(move), where + ": an illegal move came back");
        return 0;
    }
    Board work = board;
    makemove_makef(&work, move);
    fuzz_check_board(work, where.c_str());
    if (board.side_to_move == white) makemove_takeback<black>(&work, move);
    else makemove_takeback<white>(&work, move);
    const std::string difference = board_check_difference(work, board);
    FUZZ_CHECK(difference.empty(), where + ": take-back differs in " + difference);
    return 0;
}
