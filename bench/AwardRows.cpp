// The award window's table on the log: the country file read, every QSO counted by entity,
// band and mode class, the totals made. The baseline is tools/award-count.awk, a count made
// apart from Pelmar's code, whose totals must equal Pelmar's; the target is 1 s.
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchLog.h"
#include "Rows.h"
#include "Shell.h"
#include "awards/AwardBook.h"

namespace pelmar::bench {

namespace fs = std::filesystem;

namespace {

// The totals as the awk count prints them: a column a line, its name, worked, confirmed.
std::string totalsText(const AwardTally::Totals& t) {
    std::string text = "All " + std::to_string(t.worked) + " " + std::to_string(t.confirmed) + "\n";
    for (int b = 0; b < BandTable::kCount; ++b) {
        text += std::string(BandTable::name(b)) + " " + std::to_string(t.bandWorked[b]) + " " +
                std::to_string(t.bandConfirmed[b]) + "\n";
    }
    for (int m = 0; m < kModeClasses; ++m) {
        text += std::string(modeClassName(static_cast<ModeClass>(m))) + " " + std::to_string(t.modeWorked[m]) + " " +
                std::to_string(t.modeConfirmed[m]) + "\n";
    }
    return text;
}

std::string readText(const fs::path& path) {
    std::string text;
    if (FILE* f = std::fopen(path.string().c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

}  // namespace

void awardRows(BenchLog& bench, std::vector<Row>& rows) {
    const fs::path countries = packagedCountryFolder() / "cty.csv";
    if (!fs::exists(countries)) {
        std::fprintf(stderr, "No %s: the award row needs Debian's hamradio-files.\n", countries.string().c_str());
        return;
    }
    const std::vector<CountrySource> sources = {{countries, CountryFormat::Csv, true}};
    const fs::path awkTotals = bench.scratch("award-awk.txt");
    std::string ours;
    std::size_t distinct = 0;
    const auto t = bench.time({
        {nullptr,
         [&] {
             AwardBook book;
             book.followCountries(bench.files, sources);
             book.followLog(bench.files, bench.log);
             ours = totalsText(book.tally().totals());
             distinct = book.tally().distinctCalls();
         }},
        {nullptr,
         [&] {
             shell("awk -f " + shellQuoted(fs::path(PELMAR_SOURCE_DIR) / "tools" / "award-count.awk") + " " +
                   shellQuoted(countries) + " " + shellQuoted(bench.log) + " > " + shellQuoted(awkTotals));
         }},
    });
    const bool equal = ours == readText(awkTotals);
    // No floor: the work is the calls' look-ups, which no plain read stands for; the target
    // is the second the operator waits at most.
    rows.push_back({bench.label("award table"), t[0], t[1], std::nullopt,
                    "cty.csv read, " + std::to_string(distinct) + " distinct calls resolved once each; totals " +
                        (equal ? "equal to" : "DIFFERENT FROM") +
                        " the awk count (tools/award-count.awk, the baseline)"});
}

}  // namespace pelmar::bench
