#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelmar {

// What an export could not write as the log has it. Nothing is changed silently: a field
// that ADIF cannot take is left out, or a character it cannot carry is, and each is noted.
enum class AdifIssue {
    NotAQso,           // a line with no call in field 2: no record
    CharacterLeftOut,  // `text` is the byte left out of `field`
    NoDate,            // field 3 holds no day: no QSO_DATE
    NoTime,            // field 3 holds no time of day: no TIME_ON
    NoFrequency,       // field 7 holds no frequency: no FREQ, no BAND
    NoBand,            // the frequency lies in no ADIF band: no BAND
    NoMode,            // field 10 is empty or missing: no MODE
    SentNoDate,        // field 5 holds no day: QSL_SENT Y, no QSLSDATE
    ReceivedNoDate,    // field 6 holds no day: QSL_RCVD Y, no QSLRDATE
};

struct AdifNote {
    AdifIssue issue = AdifIssue::NotAQso;
    std::int64_t line = 0;
    std::string_view field;  // the ADIF field concerned, for CharacterLeftOut
    std::string text;        // the log's bytes the note is about
};

// The notes of one export: the first ones in full, and how many there were.
struct AdifNotes {
    static constexpr std::size_t kKept = 200;

    std::vector<AdifNote> first;  // in line order, at most kKept
    std::uint64_t count = 0;
    // Modes ADIF does not know, written as the log has them: each name once, with its QSOs.
    std::vector<std::pair<std::string, std::uint64_t>> unknownModes;

    void add(AdifNote note) {
        ++count;
        if (first.size() < kKept) first.push_back(std::move(note));
    }
    bool empty() const { return count == 0 && unknownModes.empty(); }
};

}  // namespace pelmar
