#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "search/transposition.h"
#include "uci/uci.h"

#include "captured_output.h"
#include "state_guard.h"

namespace {

// Runs lines through the command handler on a board of its own; the
// handler's output and the board it leaves are compared.
class CommandHandlerTest : public GuardedTest {
  protected:
    void SetUp() override {
        GuardedTest::SetUp();
        saved_board = curr_board;
        curr_board = &board;
        board = parsing_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    }
    void TearDown() override {
        curr_board = saved_board;
        GuardedTest::TearDown();
    }
    std::string handle(std::string line) {
        return captured([&] { EXPECT_TRUE(uci_handlecommand(line.data())); });
    }

    Board board{};
    Board* saved_board = nullptr;
};

// Lines as the loop hands them over (the LF already gone, a CR kept).
constexpr const char* PADDING[] = {" \r", " \t\r", " \t", " \v\f", "  \t \r"};

TEST_F(CommandHandlerTest, PaddingAfterTheLastSpaceIsNoArgument) {
    for (const char* pad : PADDING) {
        SCOPED_TRACE(testing::PrintToString(std::string(pad)));
        handle("position startpos");
        EXPECT_EQ(handle("position startpos moves e2e4 g8f6" + std::string(pad)), "");
        const uint64_t padded = board_hash(&board);
        EXPECT_EQ(board.history_index, 2);
        handle("position startpos moves e2e4 g8f6");
        EXPECT_EQ(board_hash(&board), padded);

        EXPECT_EQ(handle("setoption name Hash value 2" + std::string(pad)), "");
        EXPECT_EQ(transpositions_size(), 2 * 65536);
        EXPECT_EQ(handle("setoption name Contempt value -7" + std::string(pad)), "");
        EXPECT_EQ(configured_contempt.load(), -7);
        state_guard_reset();
    }
}

TEST_F(CommandHandlerTest, LinesOfWhiteSpaceDoNothing) {
    handle("position startpos moves d2d4");
    const uint64_t before = board_hash(&board);
    for (const char* line : {"", " ", "\r", "\t", " \r", " \t\r", "\t \v\f \r", "   "}) {
        SCOPED_TRACE(testing::PrintToString(std::string(line)));
        EXPECT_EQ(handle(line), "");
        EXPECT_EQ(board_hash(&board), before);
    }
}

TEST_F(CommandHandlerTest, OtherLinesAreCutAsBefore) {
    const std::string uci = handle("uci");
    ASSERT_NE(uci.find("uciok\n"), std::string::npos);
    EXPECT_EQ(handle("uci\r"), uci);
    EXPECT_EQ(handle("foo \t bar uci \r"), uci);
    // Leading white space stays part of a token: a tab before the word, or
    // a CR before it, makes it no command word.
    EXPECT_EQ(handle("\tuci"), "");
    EXPECT_EQ(handle("\ruci"), "");
    EXPECT_EQ(handle("isready\v\f\t\r"), "readyok\n");
}

}  // namespace
