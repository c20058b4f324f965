#include "board/require.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
void default_fail() {
    std::fflush(stdout);
    // Other threads may still be running: end at once, without running
    // static destructors under their feet.
    std::_Exit(1);
}
RequireFailHandler fail_handler = default_fail;
}  // namespace

void require_set_fail_handler(RequireFailHandler handler) { fail_handler = handler ? handler : default_fail; }

void require(bool condition, const char* format, ...) {
    if (condition) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    fail_handler();
}
