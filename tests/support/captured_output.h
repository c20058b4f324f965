#pragma once
// Standard output of a piece of code, for tests that compare printed text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

inline std::string captured(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// The lines of printed text, without their line ends; text after the last
// line end (an unfinished line) is left out.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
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
