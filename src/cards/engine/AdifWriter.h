#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cards/engine/AdifModes.h"
#include "cards/engine/AdifNotes.h"

namespace pelmar {

// Turns log lines into the records of an ADIF 3.1 file (.adi): CALL, QSO_DATE, TIME_ON,
// BAND, FREQ (MHz), MODE and SUBMODE, QSL_SENT, QSLSDATE, QSL_RCVD, QSLRDATE. The length in
// each tag counts bytes; every byte written is one of ADIF's characters (0x20 to 0x7E).
class AdifWriter {
public:
    // What QSL_SENT says of a QSO whose card is not sent yet. In a batch of cards being
    // printed it is queued ("Q"); in the whole log it was asked for ("R") when the station's
    // card came, else "N".
    enum class Unsent { FromReceived, Queued };

    explicit AdifWriter(Unsent unsent) : unsent_(unsent) {}

    // The header, naming Pelmar and its version; ends with <EOH> and CR LF.
    static std::string header(std::string_view version);

    // Appends the record of line `number` to `out`, one line ended by CR LF; adds nothing for
    // a line that is no QSO (noted unless it is empty). False when it added nothing.
    bool add(std::int64_t number, std::string_view line, std::string& out);

    const AdifNotes& notes() const { return notes_; }
    std::uint64_t records() const { return records_; }

private:
    struct Mode {
        std::optional<AdifMode> adif;
        std::size_t unknown = 0;  // index into notes_.unknownModes + 1; 0 when known
    };
    const Mode& modeOf(std::string_view logMode);
    // `value` without the bytes ADIF cannot carry, each noted.
    std::string_view carried(std::string_view value, std::string_view field, std::int64_t number);
    static void put(std::string& out, std::string_view field, std::string_view value);
    // The state of a card (QSL_SENT or QSL_RCVD) and its date, from field 5 or 6.
    struct CardFields {
        std::string_view state;
        std::string_view date;
        AdifIssue noDate;
    };
    void putCard(std::string& out, std::int64_t number, std::string_view date, const CardFields& fields,
                 std::string_view none);

    Unsent unsent_;
    AdifNotes notes_;
    std::uint64_t records_ = 0;
    std::map<std::string, Mode, std::less<>> modes_;
    std::string cleaned_;
};

}  // namespace pelmar
