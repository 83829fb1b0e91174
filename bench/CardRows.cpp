// The outgoing cards: the whole log written as ADIF, against awk writing the same tags for
// every line; and a batch of 1,000 QSOs laid out on A4 label sheets. The target of both is a
// few seconds, with a progress bar past half a second.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "BenchLog.h"
#include "Rows.h"
#include "Shell.h"
#include "cards/engine/AdifExport.h"
#include "cards/engine/LabelLayout.h"
#include "cards/engine/SheetFormat.h"

namespace pelmar::bench {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBatch = 1000;

// The first QSOs of the log, as the worklist hands a batch to the labels.
std::vector<std::pair<std::int32_t, std::string>> firstQsos(const fs::path& log, std::size_t count) {
    std::vector<std::pair<std::int32_t, std::string>> qsos;
    FILE* f = std::fopen(log.string().c_str(), "rb");
    if (f == nullptr) return qsos;
    std::string line;
    for (int c; qsos.size() < count && (c = std::fgetc(f)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        qsos.emplace_back(static_cast<std::int32_t>(qsos.size() + 1), std::move(line));
        line.clear();
    }
    std::fclose(f);
    return qsos;
}

}  // namespace

void cardRows(BenchLog& bench, std::vector<Row>& rows) {
    const fs::path adif = bench.scratch("log.adi");
    const fs::path awkAdif = bench.scratch("awk.adi");
    std::uint64_t records = 0;
    bool written = false;
    const auto exported = bench.time({
        {[&] { bench.settle(); },
         [&] {
             const AdifExport result = exportLog(bench.files, bench.log, adif, "1.70", {});
             written = result.outcome == AdifExport::Outcome::Written;
             records = result.records;
         }},
        {[&] { bench.settle(); },
         [&] {
             shell(
                 "awk -F';' '{ printf \"<CALL:%d>%s <QSO_DATE:8>%s <TIME_ON:4>%s <FREQ:%d>%s <MODE:%d>%s <EOR>\\n\", "
                 "length($2), $2, substr($3, 1, 8), substr($3, 9, 4), length($7), $7, length($10), $10 }' " +
                 shellQuoted(bench.log) + " > " + shellQuoted(awkAdif));
         }},
    });
    rows.push_back({bench.label("ADIF export of the whole log"), exported[0], exported[1], std::nullopt,
                    std::to_string(records) + " records" + (written ? "" : ", NOT WRITTEN") +
                        "; baseline: awk writing call, date, time, frequency and mode tags of every line"});

    const auto batch = firstQsos(bench.log, kBatch);
    std::size_t labels = 0;
    const auto laid = bench.time({
        {nullptr,
         [&] {
             labels = layOutLabels(batch, sheetFormats().front(), DateStyle::DayMonthYear, "DL0PEL").labels.size();
         }},
    });
    rows.push_back({bench.label("labels of 1,000 QSOs laid out"), laid[0], std::nullopt, std::nullopt,
                    std::to_string(batch.size()) + " QSOs on " + std::to_string(labels) +
                        " A4 labels; the PDF drawing itself is the view's"});
}

}  // namespace pelmar::bench
