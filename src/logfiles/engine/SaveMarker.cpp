/*
 * Turns the record of a save into CR LF lines and reads such lines back, telling a whole record
 * from one a crash cut short and from anything else. Writing goes in pieces: formatMarker makes
 * the first part, and the other format functions make records to put behind it, each closed by an
 * "end" line of its own. parseMarker splits the text into lines, takes the version from the
 * heading, and lets it choose both the lines expected next and the rules for what follows them. It
 * fills the caller's SaveMarker as it goes, so a result other than Complete can leave that partly
 * filled.
 */
#include "logfiles/engine/SaveMarker.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "logfiles/engine/RecordText.h"
#include "platform/Files.h"

namespace pelmar {

namespace {

// Must stay the beginning of each later heading: beginsAsMarker and the check for a cut heading
// compare with one and so cover the others. The table below is indexed by version, so its two
// empty entries only hold places, and searches start behind them.
constexpr std::string_view kHeadingOne = "Pelmar save in progress";
// The versions after 1, by their number.
constexpr std::string_view kHeadings[] = {"",
                                          "",
                                          "Pelmar save in progress 2",
                                          "Pelmar save in progress 3",
                                          "Pelmar save in progress 4",
                                          "Pelmar save in progress 5"};

bool valueOf(std::string_view line, std::string_view key, std::string_view& value) {
    // One space must follow the key, so "old-size" does not match "old-sizes 5". An empty value
    // passes here ("log " gives ""), and is left to the caller's parser to judge.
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
        // Running out of lines is not a failure: ok() stays true and read() stays below the count
        // expected, which is how parseMarker tells a short text from a wrong one.
        if (!ok_ || i_ >= lines_.size()) return;
        ok_ = parse(lines_[i_]);
        // A line that fails is counted too, so read() means something only while ok() is true.
        ++i_;
    }
    bool ok() const { return ok_; }
    std::size_t read() const { return i_; }

private:
    // Refers to the caller's vector, which must outlive the cursor.
    const std::vector<std::string_view>& lines_;
    std::size_t i_ = 0;
    bool ok_ = true;
};

}  // namespace

// The version indexes kHeadings, so it must be 1 to 5. The order of the lines is part of the
// format: parseMarker takes them one by one in this order, and isCutOfFirstPart finds a key by its
// line number.
std::string formatMarker(const SaveMarker& m) {
    std::string text;
    text += std::string(m.version == 1 ? kHeadingOne : kHeadings[m.version]) + "\r\n";
    text += "log " + escapedText(m.logname) + "\r\n";
    text += "old-size " + std::to_string(m.oldSize) + "\r\n";
    text += "first-change " + std::to_string(m.firstChange) + "\r\n";
    text += "new-size " + std::to_string(m.newSize) + "\r\n";
    if (m.version == 1) {
        text += "crc32 " + crcText(m.tempCrc) + "\r\n";
    } else if (!m.hasEdits()) {
        text += "prefix-crc32c " + crcText(m.prefixCrc) + "\r\n";
        text += "old-crc32c " + crcText(m.oldCrc) + "\r\n";
        text += "temp-crc32c " + crcText(m.tempCrc) + "\r\n";
    } else {
        text += "old-crc32c " + crcText(m.oldCrc) + "\r\n";
        text += "temp-crc32c " + crcText(m.tempCrc) + "\r\n";
        text += "edits " + std::to_string(m.editBytes) + " " + crcText(m.editCrc) + "\r\n";
    }
    text += "end\r\n";
    return text;
}

std::string formatHostBytes(std::uint64_t count, std::uint32_t crc) {
    return "host-bytes " + std::to_string(count) + " " + crcText(crc) + "\r\nend\r\n";
}

std::string formatCarried(std::uint64_t count, std::uint32_t crc) {
    return "carried " + std::to_string(count) + " " + crcText(crc) + "\r\nend\r\n";
}

std::string formatRestoring(std::uint64_t carried, std::uint32_t crc) {
    return "restoring " + std::to_string(carried) + " " + crcText(crc) + "\r\nend\r\n";
}

namespace {

// "key N crc".
bool parseCountAndCrc(std::string_view line, std::string_view key, std::uint64_t& count, std::uint32_t& crc) {
    std::string_view v;
    if (!valueOf(line, key, v)) return false;
    // Splits at the first space: "carried 40 X" gives "40" as the count and "X" as the checksum.
    // The count may already be set when the checksum then fails to parse.
    const std::size_t space = v.find(' ');
    return space != std::string_view::npos && parseNumber(v.substr(0, space), count) &&
           parseCrc(v.substr(space + 1), crc);
}

// Whether `piece` is what a crash can leave of line `index` of the first part while it was
// written: a piece of its heading, or of its key, or its key and a piece of its value.
bool isCutOfFirstPart(std::string_view piece, std::size_t index, int version) {
    // Nothing after the last CR LF: the writing stopped exactly between two lines, or before the
    // first byte.
    if (piece.empty()) return true;
    if (index == 0) {
        if (piece.back() == '\r') piece.remove_suffix(1);
        // Each later heading holds the first.
        return std::any_of(std::begin(kHeadings) + 2, std::end(kHeadings),
                           [&](std::string_view h) { return h.starts_with(piece); });
    }
    constexpr std::string_view kKeys[] = {
        "", "log ", "old-size ", "first-change ", "new-size ", "prefix-crc32c ", "old-crc32c ", "temp-crc32c ", "end"};
    constexpr std::string_view kKeysEdits[] = {
        "", "log ", "old-size ", "first-change ", "new-size ", "old-crc32c ", "temp-crc32c ", "edits ", "end"};
    constexpr std::string_view kKeysOne[] = {"", "log ", "old-size ", "first-change ", "new-size ", "crc32 ", "end"};
    // The index stays inside the tables because parseMarker calls this only with fewer lines read
    // than the first part has: at most 6 for version 1, at most 8 for the others.
    const std::string_view key = version == 1 ? kKeysOne[index] : version >= 4 ? kKeysEdits[index] : kKeys[index];
    // For version 4 and index 3, "first-ch" passes as a piece of the key and "first-change 12" as
    // the key with a piece of its value. The value itself is not checked.
    return key.starts_with(piece) || piece.starts_with(key);
}

// Text a crash can leave of a record being written: a piece of its line, or its line whole
// and a piece of its "end".
bool isRecordCutShort(std::string_view rest, std::initializer_list<std::string_view> keys) {
    const std::size_t lineEnd = rest.find("\r\n");
    const std::string_view line = rest.substr(0, lineEnd);
    bool keyed = false;
    for (std::string_view key : keys) {
        // A line with its CR LF must hold a key in full; only one without it may be a mere piece
        // of a key.
        keyed = keyed || line.starts_with(key) || (lineEnd == std::string_view::npos && key.starts_with(line));
    }
    if (!keyed) return false;
    // A CR may be missing, when find gives npos, the largest value, or be the last byte with its
    // LF unwritten. One further forward means this is no cut line.
    if (lineEnd == std::string_view::npos) return line.find('\r') >= line.size() - 1;
    const std::string_view after = rest.substr(lineEnd + 2);
    // Five bytes would be the whole "end" line, and the record would then not be cut short.
    return after.size() < 5 && std::string_view("end\r\n").starts_with(after);
}

// Version 3's records after the first part, which ends at `start` in text: each whole one
// changes the state, and what follows the last whole one must be one cut short.
bool parseRecords(std::string_view text, std::size_t start, SaveMarker& m) {
    m.wholeLength = start;
    for (;;) {
        const std::string_view rest = text.substr(start);
        if (rest.empty()) return true;
        const std::size_t lineEnd = rest.find("\r\n");
        // A record counts only with its "end" line directly behind it; until then it changes
        // nothing in the marker.
        const bool whole = lineEnd != std::string_view::npos && rest.substr(lineEnd + 2).starts_with("end\r\n");
        if (!whole) return !m.restoring && isRecordCutShort(rest, {"host-bytes ", "carried ", "restoring "});
        // Nothing follows the taking back.
        if (m.restoring) return false;
        const std::string_view line = rest.substr(0, lineEnd);
        std::uint64_t count = 0;
        std::uint32_t crc = 0;
        // Counts are running totals, not sizes of single rounds. After host-bytes 100 and carried
        // 100, this is 100, so the next host-bytes may say 250 but not 100 again. Without anything
        // carried it is 0, which also refuses a first host-bytes of 0.
        const std::uint64_t before = m.hasCarried ? m.carried : 0;
        if (parseCountAndCrc(line, "host-bytes", count, crc)) {
            // Only after the bytes before are carried, and only for more of them.
            if ((m.hasHostBytes && (!m.hasCarried || m.carried != m.hostBytes)) || count <= before) return false;
            m.hasHostBytes = true;
            m.hostBytes = count;
            m.hostCrc = crc;
        } else if (parseCountAndCrc(line, "carried", count, crc)) {
            // A carried record must repeat the count and checksum of the latest host-bytes, and
            // may do so once for it.
            if (!m.hasHostBytes || count != m.hostBytes || crc != m.hostCrc || (m.hasCarried && m.carried == count)) {
                return false;
            }
            m.hasCarried = true;
            m.carried = count;
            m.carriedCrc = crc;
        } else if (m.hasEdits() && parseCountAndCrc(line, "restoring", count, crc)) {
            // Only between rounds, naming the bytes carried.
            const bool between = !m.hasHostBytes || (m.hasCarried && m.carried == m.hostBytes);
            // With nothing carried yet, the record must name 0 bytes and a checksum of 0.
            if (!between || count != before || crc != (m.hasCarried ? m.carriedCrc : 0)) return false;
            m.restoring = true;
        } else {
            return false;
        }
        // Goes past the line, its CR LF (2) and "end" with its CR LF (5), so the next record is
        // sought right behind this one.
        start += lineEnd + 2 + 5;
        m.wholeLength = start;
    }
}

}  // namespace

bool beginsAsMarker(std::string_view text) {
    // Compares only as much as both have: "Pelmar sa" passes, and so does an empty text, while a
    // later heading passes by its first part.
    const std::string_view begins = text.substr(0, kHeadingOne.size());
    return kHeadingOne.substr(0, begins.size()) == begins;
}

MarkerState parseMarker(std::string_view text, SaveMarker& m) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // What follows the last CR LF is a line that was being written when the save stopped.
    const bool cutShort = start < text.size();

    // Clears what an earlier read left. This also sets atTempHead to false, and nothing below sets
    // it, so a caller that needs it must set it after this call.
    m = SaveMarker{};
    std::string_view v;
    LineCursor c(lines);
    c.next([&](std::string_view l) {
        if (l == kHeadingOne) m.version = 1;
        for (int k = 2; k < static_cast<int>(std::size(kHeadings)); ++k) {
            if (l == kHeadings[k]) m.version = k;
        }
        return l == kHeadingOne || std::find(std::begin(kHeadings) + 2, std::end(kHeadings), l) != std::end(kHeadings);
    });
    c.next([&](std::string_view l) { return valueOf(l, "log", v) && unescapedText(v, m.logname); });
    c.next([&](std::string_view l) { return valueOf(l, "old-size", v) && parseNumber(v, m.oldSize); });
    c.next([&](std::string_view l) { return valueOf(l, "first-change", v) && parseNumber(v, m.firstChange); });
    c.next([&](std::string_view l) { return valueOf(l, "new-size", v) && parseNumber(v, m.newSize); });
    // The heading has been read by now, so the version is known. With no heading line, or an
    // unknown one, it keeps its default of 4, but then the cursor has no line to take or has
    // already failed, and the steps below do nothing.
    if (m.version == 1) {
        c.next([&](std::string_view l) { return valueOf(l, "crc32", v) && parseCrc(v, m.tempCrc); });
    } else if (!m.hasEdits()) {
        c.next([&](std::string_view l) { return valueOf(l, "prefix-crc32c", v) && parseCrc(v, m.prefixCrc); });
        c.next([&](std::string_view l) { return valueOf(l, "old-crc32c", v) && parseCrc(v, m.oldCrc); });
        c.next([&](std::string_view l) { return valueOf(l, "temp-crc32c", v) && parseCrc(v, m.tempCrc); });
    } else {
        c.next([&](std::string_view l) { return valueOf(l, "old-crc32c", v) && parseCrc(v, m.oldCrc); });
        c.next([&](std::string_view l) { return valueOf(l, "temp-crc32c", v) && parseCrc(v, m.tempCrc); });
        c.next([&](std::string_view l) { return parseCountAndCrc(l, "edits", m.editBytes, m.editCrc); });
    }
    c.next([&](std::string_view l) { return l == "end"; });
    // The heading, four common lines and "end" make six; version 1 adds one checksum line, the
    // others three lines.
    const std::size_t firstPart = m.version == 1 ? 7 : 9;
    // Comes before the count is looked at, since a whole line that does not fit is never the work
    // of a cut.
    if (!c.ok()) return MarkerState::Malformed;
    if (c.read() < firstPart) {
        return isCutOfFirstPart(text.substr(start), c.read(), m.version) ? MarkerState::Incomplete
                                                                         : MarkerState::Malformed;
    }

    // Where the first part ends in the text.
    std::size_t firstEnd = 0;
    // The 2 is the CR LF that the split took off each line.
    for (std::size_t i = 0; i < firstPart; ++i) firstEnd += lines[i].size() + 2;
    m.wholeLength = firstEnd;

    // The second part, whole or cut short; a version 1 record has none.
    const std::string_view rest = text.substr(start);
    if (m.shortens()) {
        if (!parseRecords(text, firstEnd, m)) return MarkerState::Malformed;
    } else if (m.version == 1) {
        if (cutShort || lines.size() > firstPart) return MarkerState::Malformed;
    } else if (lines.size() == firstPart) {
        constexpr std::string_view kKey = "host-bytes ";
        if (cutShort && !kKey.starts_with(rest) && !rest.starts_with(kKey)) return MarkerState::Malformed;
    } else {
        if (!parseCountAndCrc(lines[firstPart], "host-bytes", m.hostBytes, m.hostCrc)) return MarkerState::Malformed;
        const bool ended = lines.size() == firstPart + 2 && lines[firstPart + 1] == "end";
        // At most two lines may follow, the second being "end"; for a growing save there is one
        // host-bytes record and no more.
        if (lines.size() > firstPart + 2 || (lines.size() == firstPart + 2 && !ended)) return MarkerState::Malformed;
        if (ended && cutShort) return MarkerState::Malformed;
        if (!ended && cutShort && !std::string_view("end\r\n").starts_with(rest)) return MarkerState::Malformed;
        m.hasHostBytes = ended;
        // A host-bytes line without its "end" is dropped again, and wholeLength stays at the end
        // of the first part, where the record can be written anew.
        if (!ended) m.hostBytes = m.hostCrc = 0;
        // Text behind the "end" line was refused above, so the record ends where the text does.
        if (ended) m.wholeLength = text.size();
    }

    if (!isPlainFileName(m.logname) || m.firstChange > m.oldSize) return MarkerState::Malformed;
    // Stamps and line ends only ever add bytes; taking stamps back only takes bytes away.
    if (m.shortens()) {
        // These bounds keep the header's unsigned differences from wrapping: with F 300 and S1
        // 200, tempNewText would give a huge number, and d() needs S0 above S1. F equal to S1 is
        // allowed, as when the log only loses its tail.
        if (m.newSize >= m.oldSize || m.firstChange > m.newSize) return MarkerState::Malformed;
    } else if (m.firstChange >= m.newSize || (m.version != 1 && m.oldSize > m.newSize)) {
        return MarkerState::Malformed;
    }
    return MarkerState::Complete;
}

}  // namespace pelmar
