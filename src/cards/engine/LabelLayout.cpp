/*
 * Groups QSOs by station and deals them out onto numbered label positions, ready for drawing. A
 * first pass cuts the lines into fields and collects each call's QSOs in order of first
 * appearance; a second sorts each station's QSOs by time and splits them into labels of the
 * format's capacity. One running position gives every label its page and slot. A list takes the
 * same path with a capacity of one.
 */
#include "cards/engine/LabelLayout.h"

#include <algorithm>
#include <map>

#include "cards/engine/AdifBands.h"
#include "cards/engine/QsoFields.h"
#include "core/BandTable.h"
#include "core/LogLine.h"

namespace pelmar {

namespace {

// substr throws when it starts beyond the end, so a text too short for the part asked for gives an
// empty view instead.
std::string_view range(std::string_view text, std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string_view{};
}

std::string dateText(std::string_view when, DateStyle style) {
    if (style == DateStyle::DayMonthYear) return gridDateText(when);
    std::string text(range(when, 0, 4));
    (text += '-') += range(when, 4, 2);
    (text += '-') += range(when, 6, 2);
    return text;
}

struct Station {
    std::string call;
    std::vector<std::size_t> qsos;  // indexes into the QSOs given
};

}  // namespace

// Text that is no plain number of Hz skips the ADIF lookup and goes straight to the kHz fallbacks.
// Empty only when neither table names a band and there is no kHz text.
std::string cardBand(std::string_view hertzField) {
    if (const auto hz = hertzOf(hertzField)) {
        const std::string_view adif = AdifBands::bandOf(*hz);
        if (!adif.empty()) return std::string(adif);
    }
    const std::string_view khz = khzText(hertzField);
    const std::string_view band = BandTable::bandOf(khz);
    if (!band.empty()) return std::string(band);
    return khz.empty() ? std::string() : std::string(khz) + " kHz";
}

LabelSheet layOutLabels(const std::vector<std::pair<std::int32_t, std::string>>& qsos, const SheetFormat& format,
                        DateStyle dates, std::string_view operatorCall, int firstSlot) {
    LabelSheet sheet;
    sheet.format = &format;
    sheet.operatorCall = std::string(operatorCall);

    std::vector<Station> stations;
    // The keys, like the views in `fields`, point into the strings of `qsos`, which stay untouched
    // until the function returns.
    std::map<std::string_view, std::size_t> stationOf;
    std::vector<QsoFields> fields;
    fields.reserve(qsos.size());
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        // Pushed for lines that are no QSO too, so that fields[i] and qsos[i] remain the same
        // line.
        fields.push_back(QsoFields::of(qsos[i].second));
        if (!fields[i].isQso()) {
            sheet.leftOut.push_back(qsos[i].first);
            continue;
        }
        // emplace leaves an existing entry alone, so the index offered counts only for a new call,
        // where it is the place the station is about to take.
        const auto [it, added] = stationOf.emplace(*fields[i].call, stations.size());
        if (added) stations.push_back({std::string(*fields[i].call), {}});
        stations[it->second].qsos.push_back(i);
    }

    const int perLabel = format.qsosPerLabel();
    const int perPage = format.labelsPerPage();
    // At least one label of the first sheet stays usable: with 24 labels a page, 30 becomes 23. A
    // list starts at its top line whatever is asked.
    int next = format.list ? 0 : std::clamp(firstSlot, 0, perPage - 1);
    for (Station& s : stations) {
        // Date and time as the log writes them, YYYYMMDDhhmm, sort as text; ties keep the log's order.
        std::stable_sort(s.qsos.begin(), s.qsos.end(), [&](std::size_t a, std::size_t b) {
            return fields[a].when.value_or("").substr(0, 12) < fields[b].when.value_or("").substr(0, 12);
        });
        // Rounds up: 12 QSOs at 5 a label make (12 + 4) / 5 = 3 labels, holding 5, 5 and 2.
        const int parts = static_cast<int>((s.qsos.size() + static_cast<std::size_t>(perLabel) - 1) /
                                           static_cast<std::size_t>(perLabel));
        for (int part = 0; part < parts; ++part) {
            CardLabel label;
            label.call = s.call;
            // With 24 labels a page, position 25 is page 1, slot 1.
            label.page = next / perPage;
            label.slot = next % perPage;
            label.part = part + 1;
            label.parts = parts;
            ++next;
            const std::size_t from = static_cast<std::size_t>(part * perLabel);
            const std::size_t to = std::min(s.qsos.size(), from + static_cast<std::size_t>(perLabel));
            for (std::size_t k = from; k < to; ++k) {
                const std::size_t i = s.qsos[k];
                const QsoFields& f = fields[i];
                const std::string_view when = f.when.value_or(std::string_view{});
                LabelQso q;
                q.line = qsos[i].first;
                q.date = dateText(when, dates);
                q.time = std::string(gridTimeText(when));
                q.band = cardBand(f.hertz.value_or(std::string_view{}));
                q.mode = std::string(f.mode.value_or(std::string_view{}));
                q.qsl = f.isReceived() ? kThanksQsl : kPleaseQsl;
                label.qsos.push_back(std::move(q));
            }
            sheet.qsos += label.qsos.size();
            sheet.labels.push_back(std::move(label));
        }
    }
    // Positions only grow, so the last label lies on the highest page.
    sheet.pages = sheet.labels.empty() ? 0 : sheet.labels.back().page + 1;
    return sheet;
}

}  // namespace pelmar
