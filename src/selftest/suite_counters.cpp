/*
 * Gives the suites' shared tallies their single definition, starting at zero.
 */
#include "selftest/suite_counters.h"

namespace testsuite {
uint32_t total = 0;
uint32_t success = 0;
uint32_t fail = 0;
}  // namespace testsuite
