#pragma once
// Death tests of the engine's fatal errors. A fatal error prints its message
// on standard output and ends the process with status 1; a death test reads
// the child's standard error, so the child first sends its standard output
// there.
#include <gtest/gtest.h>

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

// In a death-test child: what the engine prints from here on goes to
// standard error, where the death test matches it.
inline void stdout_to_stderr() {
    std::fflush(stdout);
#ifdef _WIN32
    _dup2(_fileno(stderr), _fileno(stdout));
#else
    dup2(STDERR_FILENO, STDOUT_FILENO);
#endif
}

// Expects statement to end the process with status 1 and the message the
// matcher accepts (a regular expression or a string matcher such as
// ::testing::Eq) on standard output.
#define EXPECT_FATAL_EXIT(statement, matcher) \
    EXPECT_EXIT(                              \
        {                                     \
            stdout_to_stderr();               \
            statement;                        \
        },                                    \
        ::testing::ExitedWithCode(1), matcher)
