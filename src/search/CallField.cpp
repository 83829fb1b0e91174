#include "search/CallField.h"

#include <cstring>

namespace pelmar {

namespace {

// Offset of field 2, or npos when the line has no ";" at all.
std::size_t callStart(std::string_view line) {
    if (line.empty()) return std::string_view::npos;
    const void* hit = std::memchr(line.data(), ';', line.size());
    if (!hit) return std::string_view::npos;
    return static_cast<std::size_t>(static_cast<const char*>(hit) - line.data()) + 1;
}

// Field 2 never holds a ";", so a text with one can neither equal nor begin it; without
// this a text "A;B" would seem to begin the line "U;A;B;".
bool holdsSeparator(std::string_view text) { return text.find(';') != std::string_view::npos; }

}  // namespace

bool callEquals(std::string_view line, std::string_view call) {
    std::size_t start = callStart(line);
    if (start == std::string_view::npos || holdsSeparator(call)) return false;
    std::size_t end = start + call.size();
    return end < line.size() && line[end] == ';' && line.compare(start, call.size(), call) == 0;
}

std::optional<std::string_view> callWithPrefix(std::string_view line, std::string_view prefix) {
    std::size_t start = callStart(line);
    if (start == std::string_view::npos || holdsSeparator(prefix)) return std::nullopt;
    if (line.size() - start < prefix.size() || line.compare(start, prefix.size(), prefix) != 0) return std::nullopt;
    std::size_t from = start + prefix.size();
    const void* close = std::memchr(line.data() + from, ';', line.size() - from);
    if (!close) return std::nullopt;
    return line.substr(start, static_cast<std::size_t>(static_cast<const char*>(close) - line.data()) - start);
}

}  // namespace pelmar
