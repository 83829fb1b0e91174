#include "logfiles/SaveMarker.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace pelmar {

namespace {

constexpr std::string_view kHeading = "Pelmar save in progress";

bool needsEscape(unsigned char c) { return c < 0x20 || c == '%' || c == 0x7F; }

std::string escapeName(std::string_view name) {
    std::string out;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c)) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescapeName(std::string_view text, std::string& name) {
    name.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            name += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        name += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Only a plain file name of the application folder, so that a damaged marker can never
// send the finishing write anywhere else.
bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos;
}

bool parseNumber(std::string_view text, std::uint64_t& value) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseCrc(std::string_view text, std::uint32_t& value) {
    if (text.size() != 8) return false;
    value = 0;
    for (char c : text) {
        int d = hexDigit(c);
        if (d < 0) return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}

bool valueOf(std::string_view line, std::string_view key, std::string_view& value) {
    if (line.substr(0, key.size()) != key || line.size() <= key.size() || line[key.size()] != ' ') return false;
    value = line.substr(key.size() + 1);
    return true;
}

}  // namespace

std::string formatMarker(const SaveMarker& m) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(m.crc));
    std::string text;
    text += std::string(kHeading) + "\r\n";
    text += "log " + escapeName(m.logname) + "\r\n";
    text += "old-size " + std::to_string(m.oldSize) + "\r\n";
    text += "first-change " + std::to_string(m.firstChange) + "\r\n";
    text += "new-size " + std::to_string(m.newSize) + "\r\n";
    text += std::string("crc32 ") + crc + "\r\n";
    text += "end\r\n";
    return text;
}

MarkerState parseMarker(std::string_view text, SaveMarker& m) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // What follows the last CR LF is a line that was being written when the save stopped.
    bool cutShort = start < text.size();

    m = SaveMarker{};
    std::string_view v;
    bool ok = true;
    std::size_t i = 0;
    auto next = [&](auto&& parse) {
        if (!ok || i >= lines.size()) return;
        ok = parse(lines[i]);
        ++i;
    };
    next([&](std::string_view l) { return l == kHeading; });
    next([&](std::string_view l) { return valueOf(l, "log", v) && unescapeName(v, m.logname); });
    next([&](std::string_view l) { return valueOf(l, "old-size", v) && parseNumber(v, m.oldSize); });
    next([&](std::string_view l) { return valueOf(l, "first-change", v) && parseNumber(v, m.firstChange); });
    next([&](std::string_view l) { return valueOf(l, "new-size", v) && parseNumber(v, m.newSize); });
    next([&](std::string_view l) { return valueOf(l, "crc32", v) && parseCrc(v, m.crc); });
    next([&](std::string_view l) { return l == "end"; });
    if (!ok) return MarkerState::Malformed;
    if (i < 7) return MarkerState::Incomplete;
    if (cutShort || lines.size() > 7) return MarkerState::Malformed;
    if (!plainFileName(m.logname) || m.firstChange > m.oldSize || m.firstChange >= m.newSize) {
        return MarkerState::Malformed;
    }
    return MarkerState::Complete;
}

}  // namespace pelmar
