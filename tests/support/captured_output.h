#pragma once
// Standard output of a piece of code, for tests that compare printed text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

inline std::string captured(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// "<digits>.<three digits>s\n", the suites' way of printing seconds.
inline bool is_seconds_text(const std::string& s) {
    const size_t dot = s.find('.');
    if (dot == 0 || dot == std::string::npos || s.size() != dot + 6) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool digit = s[i] >= '0' && s[i] <= '9';
        if (i != dot && i < dot + 4 && !digit) return false;
    }
    return s.compare(dot + 4, 2, "s\n") == 0;
}
