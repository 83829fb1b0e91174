#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelmar {

// Which QSOs a QSL session asks for.
enum class QslNeed {
    Any,
    NotSent,          // no card sent yet
    ReceivedNotSent,  // a card came in and was not answered
    NotReceived,      // no card received yet
};

// The QSOs the worklist shows. Every condition set must hold; an empty one lets every QSO
// pass. Texts are the log's bytes, compared exactly.
struct QsoFilter {
    QslNeed need = QslNeed::Any;
    std::string call;                 // the call begins with this (upper-cased by the caller)
    bool exactCall = false;           // ... or equals it
    std::vector<std::string> calls;   // one of these calls exactly
    std::vector<std::int32_t> lines;  // one of these line numbers
    std::string fromDate;             // YYYYMMDD: on or after this day
    std::string toDate;               // YYYYMMDD: on or before this day
    int band = -1;                    // a BandTable index
    std::string mode;                 // field 10 exactly

    bool operator==(const QsoFilter&) const = default;
};

// The worklist's columns, in the order it shows them.
enum class QsoColumn { Call, Date, Time, Band, Khz, Mode, Line, Sent, Received };
inline constexpr int kQsoColumns = 9;

// How the shown QSOs are sorted: by a column, ties in log order. Date and Time both sort
// by date and time, so that "newest first" is Date descending.
struct QsoOrder {
    QsoColumn column = QsoColumn::Line;
    bool descending = false;

    bool operator==(const QsoOrder&) const = default;
};

}  // namespace pelmar
