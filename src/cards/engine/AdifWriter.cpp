/*
 * Turns one log line at a time into ADIF text appended to the caller's string, and gathers notes
 * on whatever could not be written. A line is cut into fields first; without a usable call it
 * yields no record, while a missing date, time, frequency or mode only drops its own tags. Values
 * copied from the log as free text pass the character filter before they are written. The mode
 * cache, the notes and a scratch buffer live in the writer, so one instance serves a whole export.
 */
#include "cards/engine/AdifWriter.h"

#include <charconv>

#include "cards/engine/AdifBands.h"
#include "cards/engine/QsoFields.h"

namespace pelmar {

namespace {

// Holds whether char is signed or not: a byte from 0x80 up is either negative, so below 0x20, or
// above 0x7E.
bool carriable(char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

std::string AdifWriter::header(std::string_view version) {
    std::string h = "ADIF export by Pelmar " + std::string(version) + "\r\n";
    put(h, "ADIF_VER", "3.1.4");
    put(h, "PROGRAMID", "Pelmar");
    put(h, "PROGRAMVERSION", version);
    h += "<EOH>\r\n";
    return h;
}

// The length is the value's byte count, so a value holding '<' or spaces needs no escaping.
// PROGRAMID with "Pelmar" becomes "<PROGRAMID:6>Pelmar " and the closing space lies outside the
// counted length.
void AdifWriter::put(std::string& out, std::string_view field, std::string_view value) {
    char length[24];
    const auto end = std::to_chars(length, length + sizeof length, value.size()).ptr;
    out += '<';
    out += field;
    out += ':';
    out.append(length, end);
    out += '>';
    out += value;
    out += ' ';
}

// A clean value comes back as the same view, with no copy. Otherwise the result points into
// cleaned_, which the next value needing cleaning overwrites, so callers write it out before
// calling again.
std::string_view AdifWriter::carried(std::string_view value, std::string_view field, std::int64_t number) {
    std::size_t i = 0;
    while (i < value.size() && carriable(value[i])) ++i;
    if (i == value.size()) return value;
    cleaned_.assign(value.substr(0, i));
    for (; i < value.size(); ++i) {
        if (carriable(value[i])) {
            cleaned_ += value[i];
        } else {
            notes_.add({AdifIssue::CharacterLeftOut, number, field, std::string(1, value[i])});
        }
    }
    return cleaned_;
}

// Keyed by the log's exact bytes, so two spellings of an unknown name are counted apart. The
// returned reference stays good because map nodes do not move when others are added.
const AdifWriter::Mode& AdifWriter::modeOf(std::string_view logMode) {
    // A log holds a handful of modes: each is looked up once.
    const auto it = modes_.find(logMode);
    if (it != modes_.end()) return it->second;
    Mode m;
    m.adif = AdifMode::of(logMode);
    if (!m.adif) {
        notes_.unknownModes.emplace_back(std::string(logMode), 0);
        // Taken after the append, so it is the index plus 1, and 0 stays free to mean known.
        m.unknown = notes_.unknownModes.size();
    }
    return modes_.emplace(std::string(logMode), m).first->second;
}

void AdifWriter::putCard(std::string& out, std::int64_t number, std::string_view date, const CardFields& fields,
                         std::string_view none) {
    if (date.empty()) {
        put(out, fields.state, none);
        return;
    }
    // Any text counts as a card, as the grid shows it; only a day is a date for ADIF.
    put(out, fields.state, "Y");
    // The size test demands a day and nothing after it: "20050314" gives a date, "20050314 buro"
    // gives only "Y" and a note holding the whole text.
    if (const auto day = dayOf(date); day && day->size() == date.size()) {
        put(out, fields.date, *day);
    } else {
        notes_.add({fields.noDate, number, {}, std::string(date)});
    }
}

bool AdifWriter::add(std::int64_t number, std::string_view line, std::string& out) {
    const QsoFields f = QsoFields::of(line);
    if (!f.isQso()) {
        if (!line.empty()) notes_.add({AdifIssue::NotAQso, number, {}, std::string(line.substr(0, 80))});
        return false;
    }
    const std::string_view call = carried(*f.call, "CALL", number);
    // A call made up wholly of bytes ADIF cannot carry is empty by now. Nothing has been appended
    // yet, so returning here leaves no half record in the output.
    if (call.empty()) {
        notes_.add({AdifIssue::NotAQso, number, {}, std::string(line.substr(0, 80))});
        return false;
    }
    put(out, "CALL", call);

    const std::string_view when = f.when.value_or(std::string_view{});
    if (const auto day = dayOf(when)) {
        put(out, "QSO_DATE", *day);
    } else {
        notes_.add({AdifIssue::NoDate, number, {}, std::string(when)});
    }
    if (const auto time = timeOfDayOf(when)) {
        put(out, "TIME_ON", *time);
    } else {
        notes_.add({AdifIssue::NoTime, number, {}, std::string(when)});
    }

    const std::string_view hertzText = f.hertz.value_or(std::string_view{});
    if (const auto hz = hertzOf(hertzText)) {
        const std::string_view band = AdifBands::bandOf(*hz);
        if (band.empty()) {
            notes_.add({AdifIssue::NoBand, number, {}, std::string(hertzText)});
        } else {
            put(out, "BAND", band);
        }
        // Written even when no band matched, so a frequency outside the bands still reaches the
        // record.
        put(out, "FREQ", AdifBands::mhzText(*hz));
    } else {
        notes_.add({AdifIssue::NoFrequency, number, {}, std::string(hertzText)});
    }

    const std::string_view logMode = f.mode.value_or(std::string_view{});
    if (logMode.empty()) {
        notes_.add({AdifIssue::NoMode, number, {}, {}});
    } else {
        const Mode& m = modeOf(logMode);
        if (m.adif) {
            put(out, "MODE", m.adif->mode);
            if (!m.adif->submode.empty()) put(out, "SUBMODE", m.adif->submode);
        } else {
            // Counted for each QSO, not at the lookup, since the cache adds the name with 0 only
            // once.
            ++notes_.unknownModes[m.unknown - 1].second;
            const std::string_view written = carried(logMode, "MODE", number);
            if (!written.empty()) put(out, "MODE", written);
        }
    }

    const std::string_view unsent = unsent_ == Unsent::Queued ? "Q" : f.isReceived() ? "R" : "N";
    putCard(out, number, f.sent.value_or(""), {"QSL_SENT", "QSLSDATE", AdifIssue::SentNoDate}, unsent);
    putCard(out, number, f.received.value_or(""), {"QSL_RCVD", "QSLRDATE", AdifIssue::ReceivedNoDate}, "N");
    out += "<EOR>\r\n";
    ++records_;
    return true;
}

}  // namespace pelmar
