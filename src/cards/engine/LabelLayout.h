#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cards/engine/SheetFormat.h"

namespace pelmar {

// The fixed texts of a card's label.
inline constexpr std::string_view kToRadio = "To Radio";
inline constexpr std::string_view kPleaseQsl = "PSE QSL";
inline constexpr std::string_view kThanksQsl = "TNX QSL";
inline constexpr std::string_view kLabelHeadings[] = {"Date", "UTC", "Band", "Mode", "QSL"};
inline constexpr std::string_view kListHeadings[] = {"Call", "Date", "UTC", "Band", "Mode", "QSL"};

// How a label writes a QSO's date.
enum class DateStyle {
    DayMonthYear,  // 14.03.2005, as the grid shows it
    Iso,           // 2005-03-14
};

// One QSO's line on a label; texts are the log's bytes.
struct LabelQso {
    std::int32_t line = 0;
    std::string date;
    std::string time;  // hhmm, UTC as the log keeps it
    std::string band;
    std::string mode;      // as the log writes it
    std::string_view qsl;  // kPleaseQsl, or kThanksQsl when the station's card came
};

// A label, or for a list one line: the station and its QSOs on it.
struct CardLabel {
    std::string call;
    std::vector<LabelQso> qsos;
    int page = 0;  // from 0
    int slot = 0;  // on its page, from the top left along the rows
    int part = 1;  // a station needing more labels than one: which of them, from 1
    int parts = 1;
};

struct LabelSheet {
    const SheetFormat* format = nullptr;
    std::string operatorCall;  // at the foot of every label
    std::vector<CardLabel> labels;
    int pages = 0;
    std::size_t qsos = 0;               // QSOs on the labels
    std::vector<std::int32_t> leftOut;  // lines given that are no QSO (no call)
};

// Lays the QSOs given (line number and the line's bytes) out on labels: one station's QSOs
// share a label, up to what it holds, in the order of their date and time, then take the
// next; stations follow in the order in which they first appear. The first `firstSlot`
// labels of the first sheet are left free (a sheet used before). A list puts one QSO on
// each line in the same order.
LabelSheet layOutLabels(const std::vector<std::pair<std::int32_t, std::string>>& qsos, const SheetFormat& format,
                        DateStyle dates, std::string_view operatorCall, int firstSlot = 0);

// The band a card names for a frequency field: ADIF's band, else Pelmar's, else the kHz.
std::string cardBand(std::string_view hertzField);

}  // namespace pelmar
