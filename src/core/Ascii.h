#pragma once

#include <string>

namespace pelmar {

// Case changes of the letters A to Z only: every other byte stays as it is, so that text
// from the log or the file system never changes beyond them.
inline char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string asciiUpperCased(std::string text) {
    for (char& c : text) c = asciiUpper(c);
    return text;
}

}  // namespace pelmar
