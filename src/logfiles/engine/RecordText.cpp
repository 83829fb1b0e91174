/*
 * Turns values into text fit for a line-based record, and reads them back. The escaping and CRC
 * readers share one hex digit helper that takes either letter case. A parser that returns false
 * may leave part of a result in its output, so a caller must look at the return value first.
 */
#include "logfiles/engine/RecordText.h"

#include <charconv>
#include <cstdio>

namespace pelmar {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string escapedText(std::string_view text, bool space) {
    std::string out;
    for (char ch : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and count as below 0x20; as
        // unsigned it passes through, so UTF-8 text stays unescaped.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == '%' || c == 0x7F || (space && c == ' ')) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

bool unescapedText(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" fails here, while "%41" gives 4 * 16 + 1 =
        // 65, "A".
        if (i + 2 >= text.size()) return false;
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool parseNumber(std::string_view text, std::uint64_t& value) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // A number past 64 bits, such as 18446744073709551616, is all digits but fails here through
    // ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string crcText(std::uint32_t crc) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
    return text;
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

}  // namespace pelmar
