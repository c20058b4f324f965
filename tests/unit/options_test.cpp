/*
 * Feeds tokenised setoption commands to the engine's handler and checks what they do to its
 * settings. An accepted value is read back from the global it lands in, a refused one must end the
 * process with an exact message, and a malformed command must leave the settings as they were.
 * Those globals are shared by the whole process, and the grammar test expects contempt and
 * overhead to start at 0, so a value set by one test must not reach the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "opening/book.h"
#include "search/transposition.h"
#include "time_management/time_manager.h"
#include "uci/commands.h"

#include "captured_output.h"
#include "fatal_exit.h"
#include "state_guard.h"

namespace {

// "setoption" with the tokens after the command word.
void setoption(const std::vector<const char*>& tokens) {
    // The handler takes writable char pointers, so the tokens are copied into strings that stay
    // alive until the call returns. All copies are made before a pointer is taken, since growing
    // the vector afterwards could move the characters and leave argv dangling.
    std::vector<std::string> words(tokens.begin(), tokens.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    // The count covers only the words after "setoption", so "name Contempt value 100" arrives as
    // four arguments.
    uci_cmd_setoption(static_cast<int>(argv.size()), argv.data());
}

std::string setoption_output(const std::vector<const char*>& tokens) {
    return captured([&] { setoption(tokens); });
}

using OptionsTest = GuardedTest;

TEST_F(OptionsTest, ContemptBounds) {
    // Both limits are inclusive: -250 and 250 are stored, and one step beyond either is fatal.
    setoption({"name", "Contempt", "value", "-250"});
    EXPECT_EQ(configured_contempt.load(), -250);
    setoption({"name", "Contempt", "value", "250"});
    EXPECT_EQ(configured_contempt.load(), 250);
    EXPECT_FATAL_EXIT(setoption({"name", "Contempt", "value", "251"}), "^contempt was too big 251 vs max 250\n$");
    EXPECT_FATAL_EXIT(setoption({"name", "Contempt", "value", "-251"}), "^contempt was too small -251 vs min -250\n$");
}

// A value outside the signed 32-bit range reads as the nearest limit and is
// refused with that number; none of them may pass as its low 32 bits.
TEST_F(OptionsTest, ValuesBeyond32BitsReadAsTheNearestLimit) {
    struct Case {
        std::vector<const char*> tokens;
        // A regular expression anchored at both ends, so extra output before or after the message
        // fails the row.
        const char* message;
    };
    // Several values are picked for their low 32 bits. 4294967360 is 2^32 + 64 and would pass as a
    // hash size of 64, and 4294967296 is 2^32 and would pass as an overhead or contempt of 0. The
    // hash message prints its number unsigned, so the lower limit -2147483648 appears there as
    // 2147483648 although it is refused as too small.
    const Case cases[] = {
        {{"name", "Hash", "value", "4294967360"}, "^hash size was too big 2147483647 vs max 32766\n$"},
        {{"name", "Hash", "value", "2147483648"}, "^hash size was too big 2147483647 vs max 32766\n$"},
        {{"name", "Hash", "value", "99999999999999999999"}, "^hash size was too big 2147483647 vs max 32766\n$"},
        {{"name", "Hash", "value", "-4294967232"}, "^hash size was too small 2147483648 vs min 1\n$"},
        {{"name", "Move", "Overhead", "value", "4294967296"}, "^overhead was too big 2147483647 vs max 50000\n$"},
        {{"name", "Move", "Overhead", "value", "-4294967296"}, "^overhead was too small -2147483648 vs min 0\n$"},
        {{"name", "Contempt", "value", "4294967296"}, "^contempt was too big 2147483647 vs max 250\n$"},
        {{"name", "Contempt", "value", "4294967547"}, "^contempt was too big 2147483647 vs max 250\n$"},
        {{"name", "Contempt", "value", "-2147483649"}, "^contempt was too small -2147483648 vs min -250\n$"},
    };
    for (const Case& c : cases) {
        // The value is the last token in every row, so it tells the rows apart in a failure
        // report.
        SCOPED_TRACE(c.tokens[c.tokens.size() - 1]);
        EXPECT_FATAL_EXIT(setoption(c.tokens), c.message);
    }
    // The limits themselves are read as they are.
    EXPECT_FATAL_EXIT(setoption({"name", "Contempt", "value", "-2147483648"}),
                      "^contempt was too small -2147483648 vs min -250\n$");
    // -1 is compared as a negative number, hence "too small", but printed unsigned as 2^32 - 1.
    EXPECT_FATAL_EXIT(setoption({"name", "Hash", "value", "-1"}), "^hash size was too small 4294967295 vs min 1\n$");
}

TEST_F(OptionsTest, MoveOverheadBounds) {
    setoption({"name", "Move", "Overhead", "value", "50000"});
    EXPECT_EQ(time_management::configured_overhead.load(), 50000);
    setoption({"name", "Move", "Overhead", "value", "0"});
    EXPECT_EQ(time_management::configured_overhead.load(), 0);
    EXPECT_FATAL_EXIT(setoption({"name", "Move", "Overhead", "value", "50001"}),
                      "^overhead was too big 50001 vs max 50000\n$");
    EXPECT_FATAL_EXIT(setoption({"name", "Move", "Overhead", "value", "-1"}), "^overhead was too small -1 vs min 0\n$");
}

TEST_F(OptionsTest, HashBoundsAndSize) {
    setoption({"name", "Hash", "value", "1"});
    // The size is proportional to the option value: 1 gives 65536 and 64 gives 64 * 65536 =
    // 4194304.
    EXPECT_EQ(transpositions_size(), 65536);
    setoption({"name", "Hash", "value", "64"});
    EXPECT_EQ(transpositions_size(), 4194304);
    EXPECT_FATAL_EXIT(setoption({"name", "Hash", "value", "0"}), "^hash size was too small 0 vs min 1\n$");
    EXPECT_FATAL_EXIT(setoption({"name", "Hash", "value", "32767"}), "^hash size was too big 32767 vs max 32766\n$");
    // Not a number reads as 0.
    EXPECT_FATAL_EXIT(setoption({"name", "Hash", "value", "big"}), "^hash size was too small 0 vs min 1\n$");
    // Going back from 64 to 1 checks that the table can shrink as well as grow.
    setoption({"name", "Hash", "value", "1"});
    EXPECT_EQ(transpositions_size(), 65536);
}

TEST_F(OptionsTest, ChecksTakeOnlyTheExactWordTrue) {
    // The expected flag alternates from call to call, so a command that was silently ignored would
    // leave the previous value and fail.
    setoption({"name", "Ponder", "value", "true"});
    EXPECT_TRUE(time_management::is_ponder_enabled.load());
    setoption({"name", "Ponder", "value", "True"});
    EXPECT_FALSE(time_management::is_ponder_enabled.load());
    // The third word is not read.
    setoption({"name", "Ponder", "anything", "true"});
    EXPECT_TRUE(time_management::is_ponder_enabled.load());
    setoption({"name", "Ponder", "value", "1"});
    EXPECT_FALSE(time_management::is_ponder_enabled.load());

    setoption({"name", "OwnBook", "value", "true"});
    ASSERT_TRUE(opening::enabled);
    BookEntry* built = opening::openings;
    // Stops the test here on null, because the pointer comparison after the second "true" would
    // otherwise hold without a book having been built.
    ASSERT_NE(built, nullptr);
    setoption({"name", "OwnBook", "value", "true"});
    // Enabling a book that is already on keeps the same table; switching it off resets the pointer
    // to null.
    EXPECT_EQ(opening::openings, built);
    setoption({"name", "OwnBook", "value", "TRUE"});
    EXPECT_FALSE(opening::enabled);
    EXPECT_EQ(opening::openings, nullptr);
}

TEST_F(OptionsTest, GrammarThatChangesNothing) {
    struct Case {
        std::vector<const char*> tokens;
        const char* printed;
    };
    // An option is matched only at its exact length, four arguments for a one-word name and five
    // for Move Overhead. Contempt with a fifth word is therefore unknown although it is spelled
    // correctly. A wrong first word or only three arguments prints nothing at all.
    const Case cases[] = {
        {{"name", "Contempt", "100"}, ""},
        {{"nam", "Contempt", "value", "100"}, ""},
        {{"name", "Contempt", "value", "100", "extra"}, "unknown option 'Contempt'\n"},
        {{"name", "Style", "value", "100"}, "unknown option 'Style'\n"},
        {{"name", "contempt", "value", "100"}, "unknown option 'contempt'\n"},
        // Move Overhead is two words: with four arguments "Move" is the option.
        {{"name", "Move", "Overhead", "100"}, "unknown option 'Move'\n"},
        {{"name", "Move", "Overheads", "value", "100"}, "unknown option 'Move'\n"},
        {{"name", "Move", "Overhead", "value", "100", "ms"}, "unknown option 'Move'\n"},
        {{"name", "Hash", "value", "100", "a", "b", "c"}, "unknown option 'Hash'\n"},
    };
    // Taken from the current table instead of a constant, so the test does not depend on the
    // default size.
    const int32_t hash_size = transpositions_size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(setoption_output(c.tokens), c.printed);
        // The rows offer 100, so a command that took effect would show against the expected 0.
        // Nothing is reset between rows, which means one that slips through fails the later rows
        // too.
        EXPECT_EQ(configured_contempt.load(), 0);
        EXPECT_EQ(time_management::configured_overhead.load(), 0);
        EXPECT_EQ(transpositions_size(), hash_size);
    }
}

}  // namespace
