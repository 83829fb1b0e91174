/*
 * Turns the record of a running save into text lines ended by CR LF, and reads such text back
 * after a crash, telling a whole record from one cut short and from one that cannot be a record.
 * Both directions share the two headings and the order of the keys, so a change to what is written
 * needs the same change in the parser. Parsing splits the text at each CR LF, runs a cursor over
 * the lines in their fixed order, then looks at the optional second part and finally checks the
 * values against each other.
 */
#include "logfiles/SaveMarker.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/Files.h"

namespace pelmar {

namespace {

// The version 1 heading is a prefix of this one, so the parser compares whole lines.
constexpr std::string_view kHeading = "Pelmar save in progress 2";
constexpr std::string_view kHeadingOne = "Pelmar save in progress";

// A CR or LF in a name would break the record's lines, and a bare "%" would be read back as an
// escape. Bytes from 0x80 up pass unchanged.
bool needsEscape(unsigned char c) { return c < 0x20 || c == '%' || c == 0x7F; }

std::string escapeName(std::string_view name) {
    std::string out;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c)) {
            // Room for "%", two digits and the terminating zero: byte 0x0A becomes "%0A".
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
        // Both digits must be there: "%41" gives "A", while "%4" at the end is refused.
        if (i + 2 >= text.size()) return false;
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        name += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool parseNumber(std::string_view text, std::uint64_t& value) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // A number too large for 64 bits is refused here through ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseCrc(std::string_view text, std::uint32_t& value) {
    // Exactly eight digits, so the sum below cannot overflow 32 bits.
    if (text.size() != 8) return false;
    value = 0;
    for (char c : text) {
        int d = hexDigit(c);
        if (d < 0) return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}

std::string crcText(std::uint32_t crc) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
    return text;
}

bool valueOf(std::string_view line, std::string_view key, std::string_view& value) {
    // The size test comes before the index, and the space after the key keeps a longer key from
    // matching. The value may be empty; the parsers of numbers and checksums refuse that.
    if (line.substr(0, key.size()) != key || line.size() <= key.size() || line[key.size()] != ' ') return false;
    value = line.substr(key.size() + 1);
    return true;
}

// Reads the expected lines in order; stops at the first that does not fit.
class LineCursor {
public:
    explicit LineCursor(const std::vector<std::string_view>& lines) : lines_(lines) {}
    template <class Parse>
    void next(Parse&& parse) {
        // Running out of lines is no failure: ok() stays true and read() stays short, which is how
        // a cut record is told from a malformed one.
        if (!ok_ || i_ >= lines_.size()) return;
        ok_ = parse(lines_[i_]);
        ++i_;
    }
    bool ok() const { return ok_; }
    std::size_t read() const { return i_; }

private:
    const std::vector<std::string_view>& lines_;
    std::size_t i_ = 0;
    bool ok_ = true;
};

}  // namespace

std::string formatMarker(const SaveMarker& m) {
    std::string text;
    text += std::string(m.version == 1 ? kHeadingOne : kHeading) + "\r\n";
    text += "log " + escapeName(m.logname) + "\r\n";
    text += "old-size " + std::to_string(m.oldSize) + "\r\n";
    text += "first-change " + std::to_string(m.firstChange) + "\r\n";
    text += "new-size " + std::to_string(m.newSize) + "\r\n";
    // tempCrc is written under a different key in each version.
    if (m.version == 1) {
        text += "crc32 " + crcText(m.tempCrc) + "\r\n";
    } else {
        text += "prefix-crc32c " + crcText(m.prefixCrc) + "\r\n";
        text += "old-crc32c " + crcText(m.oldCrc) + "\r\n";
        text += "temp-crc32c " + crcText(m.tempCrc) + "\r\n";
    }
    text += "end\r\n";
    return text;
}

// Follows the first part's "end" and closes with its own, so a whole marker of two parts holds two
// "end" lines.
std::string formatHostBytes(std::uint64_t count, std::uint32_t crc) {
    return "host-bytes " + std::to_string(count) + " " + crcText(crc) + "\r\nend\r\n";
}

MarkerState parseMarker(std::string_view text, SaveMarker& m) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // What follows the last CR LF is a line that was being written when the save stopped.
    const bool cutShort = start < text.size();

    m = SaveMarker{};
    std::string_view v;
    LineCursor c(lines);
    // The heading goes first because the version it sets decides which checksum lines follow and
    // how many lines the first part has.
    c.next([&](std::string_view l) {
        if (l == kHeadingOne) m.version = 1;
        return l == kHeading || l == kHeadingOne;
    });
    c.next([&](std::string_view l) { return valueOf(l, "log", v) && unescapeName(v, m.logname); });
    c.next([&](std::string_view l) { return valueOf(l, "old-size", v) && parseNumber(v, m.oldSize); });
    c.next([&](std::string_view l) { return valueOf(l, "first-change", v) && parseNumber(v, m.firstChange); });
    c.next([&](std::string_view l) { return valueOf(l, "new-size", v) && parseNumber(v, m.newSize); });
    if (m.version == 1) {
        c.next([&](std::string_view l) { return valueOf(l, "crc32", v) && parseCrc(v, m.tempCrc); });
    } else {
        c.next([&](std::string_view l) { return valueOf(l, "prefix-crc32c", v) && parseCrc(v, m.prefixCrc); });
        c.next([&](std::string_view l) { return valueOf(l, "old-crc32c", v) && parseCrc(v, m.oldCrc); });
        c.next([&](std::string_view l) { return valueOf(l, "temp-crc32c", v) && parseCrc(v, m.tempCrc); });
    }
    c.next([&](std::string_view l) { return l == "end"; });
    const std::size_t firstPart = m.version == 1 ? 7 : 9;
    // A misfit outranks a shortage. Text that stops inside "old-size 12" has two whole lines that
    // fit, so it is incomplete; a wrong second line would make it malformed.
    if (!c.ok()) return MarkerState::Malformed;
    if (c.read() < firstPart) return MarkerState::Incomplete;

    // The second part, whole or cut short; a version 1 record has none.
    const std::string_view rest = text.substr(start);
    if (m.version == 1) {
        if (cutShort || lines.size() > firstPart) return MarkerState::Malformed;
    } else if (lines.size() == firstPart) {
        constexpr std::string_view kKey = "host-bytes ";
        // A tail such as "host-b" or "host-bytes 12" is a second part cut short, and the first
        // part still counts as complete.
        if (cutShort && !kKey.starts_with(rest) && !rest.starts_with(kKey)) return MarkerState::Malformed;
    } else {
        if (!valueOf(lines[firstPart], "host-bytes", v)) return MarkerState::Malformed;
        const std::size_t space = v.find(' ');
        if (space == std::string_view::npos || !parseNumber(v.substr(0, space), m.hostBytes) ||
            !parseCrc(v.substr(space + 1), m.hostCrc)) {
            return MarkerState::Malformed;
        }
        const bool ended = lines.size() == firstPart + 2 && lines[firstPart + 1] == "end";
        if (lines.size() > firstPart + 2 || (lines.size() == firstPart + 2 && !ended)) return MarkerState::Malformed;
        if (ended && cutShort) return MarkerState::Malformed;
        if (!ended && cutShort && !std::string_view("end\r\n").starts_with(rest)) return MarkerState::Malformed;
        m.hasHostBytes = ended;
        // Without its "end" the second part counts as not written, so the values just parsed are
        // taken back.
        if (!ended) m.hostBytes = m.hostCrc = 0;
    }

    // At least one byte of new text must lie at or after firstChange. With old size 100 and new
    // size 110, a first change at 100 passes and one at 110 does not.
    if (!isPlainFileName(m.logname) || m.firstChange > m.oldSize || m.firstChange >= m.newSize) {
        return MarkerState::Malformed;
    }
    // Stamps and line ends only ever add bytes.
    if (m.version == 2 && m.oldSize > m.newSize) return MarkerState::Malformed;
    return MarkerState::Complete;
}

}  // namespace pelmar
