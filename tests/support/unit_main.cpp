// The unit tests' entry point: the attack tables and Zobrist keys are built
// once, before any test, as the engine's main builds them before any command.
// A death-test child started afresh (the "threadsafe" style, and every death
// test on Windows) passes through here too and builds its own.
#include <gtest/gtest.h>

#include "board/zobrist.h"
#include "moves/attacks.h"
#include "search/reporter.h"
#include "uci/output.h"

namespace {
class EngineTables : public ::testing::Environment {
  public:
    void SetUp() override {
        attacks_init();
        zobrist_init();
        search_set_printing_reporter(uci_printing_reporter);
    }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EngineTables);  // owned by GoogleTest
    return RUN_ALL_TESTS();
}
