#pragma once
// Counters shared by the built-in suites; each suite resets them.
#include <cstdint>

namespace testsuite {
extern uint32_t total;
extern uint32_t success;
extern uint32_t fail;
}  // namespace testsuite
