#include "search/engine/CallMatcher.h"

#include <cstring>

namespace pelmar {

namespace {

// Offset of field 2, or npos when the line has no ";" at all. Field 1 holds the operator's
// call, a few bytes, where a plain loop beats a call of memchr.
std::size_t callStart(std::string_view line) {
    const char* d = line.data();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (d[i] == ';') return i + 1;
    }
    return std::string_view::npos;
}

// The first byte rules out nearly every line before memcmp is called.
bool textAt(std::string_view line, std::size_t at, std::string_view text) {
    if (line.size() - at < text.size()) return false;
    if (text.empty()) return true;
    return line[at] == text[0] && std::memcmp(line.data() + at, text.data(), text.size()) == 0;
}

}  // namespace

CallMatcher::CallMatcher(std::string_view text) : text_(text), impossible_(text.find(';') != std::string_view::npos) {}

bool CallMatcher::equals(std::string_view line) const {
    if (impossible_) return false;
    std::size_t start = callStart(line);
    if (start == std::string_view::npos) return false;
    std::size_t end = start + text_.size();
    return end < line.size() && line[end] == ';' && textAt(line, start, text_);
}

std::optional<std::string_view> CallMatcher::prefixOf(std::string_view line) const {
    if (impossible_) return std::nullopt;
    std::size_t start = callStart(line);
    if (start == std::string_view::npos || !textAt(line, start, text_)) return std::nullopt;
    std::size_t from = start + text_.size();
    const void* close = std::memchr(line.data() + from, ';', line.size() - from);
    if (!close) return std::nullopt;
    return line.substr(start, static_cast<std::size_t>(static_cast<const char*>(close) - line.data()) - start);
}

}  // namespace pelmar
