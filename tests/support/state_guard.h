#pragma once
// The engine's process-wide state as every test finds it and leaves it: no
// search or timer running, no stop request, the small table (1 MiB, empty),
// no killers, an idle clock, the options at their defaults (the table's
// size aside), the root's ring index and the suites' counters at zero.
#include <gtest/gtest.h>

// Ends a running search and its timers, then puts the state back as above.
void state_guard_reset();

// The fixture of every test that touches that state: each test starts and
// ends with state_guard_reset(). A fixture with its own set-up derives from
// it and calls GuardedTest::SetUp() first.
class GuardedTest : public ::testing::Test {
  protected:
    void SetUp() override { state_guard_reset(); }
    void TearDown() override { state_guard_reset(); }
};
