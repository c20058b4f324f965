#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "search/async.h"
#include "search/search_clock.h"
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
    static void run(std::string line) { EXPECT_TRUE(uci_handlecommand(line.data())); }
    static std::string handle(const std::string& line) {
        return captured([&] { run(line); });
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

// With the Ponder option on as off, "ponderhit" acts only on the ponder
// search of a "go ponder": with nothing pondered it starts nothing and
// stops nothing.
TEST_F(CommandHandlerTest, PonderhitActsOnlyOnAPonderSearch) {
    for (const char* option : {"true", "false"}) {
        SCOPED_TRACE(option);
        handle(std::string("setoption name Ponder value ") + option);
        EXPECT_EQ(handle("ponderhit"), "");
        EXPECT_FALSE(async_is_currently_searching.load());

        const std::string searched = captured([] {
            run("go depth 1");
            search_wait();
        });
        ASSERT_NE(searched.find("bestmove"), std::string::npos);
        EXPECT_EQ(handle("ponderhit"), "");
        EXPECT_FALSE(async_is_currently_searching.load());

        // "go infinite" is no ponder search: it still waits for "stop".
        captured([] {
            run("go infinite");
            run("ponderhit");
            EXPECT_TRUE(search_waits_for_stop());
            run("stop");
        });

        // The ponder search itself gets its clock.
        captured([] {
            run("go ponder wtime 60000 btime 60000");
            EXPECT_TRUE(search_waits_for_stop());
            run("ponderhit");
            EXPECT_FALSE(search_waits_for_stop());
            EXPECT_NE(search_clock::time_manage_state.load(), 0u);
            run("stop");
        });
        EXPECT_EQ(handle("ponderhit"), "");
        EXPECT_FALSE(async_is_currently_searching.load());
    }
}

}  // namespace
