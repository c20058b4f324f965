#pragma once
// How the command handlers match the words of their arguments.
#include <cstring>

// True when text begins with prefix: many arguments count by their first
// letters alone ("startposition" reads as "startpos", "allx" as "all").
inline bool word_starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// True when text is exactly word.
inline bool word_is(const char* text, const char* word) { return std::strcmp(text, word) == 0; }
