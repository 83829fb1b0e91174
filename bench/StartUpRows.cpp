// Start-up: the line count, the calls list, the backup copy and the rest of the start-up.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include <unistd.h>

#include "BenchLog.h"
#include "Floors.h"
#include "Rows.h"
#include "Shell.h"
#include "commands/Events.h"
#include "commands/StartUp.h"
#include "core/Context.h"

namespace pelmar::bench {

namespace fs = std::filesystem;

namespace {

// A copy of the log without its LFs: the generated lines hold none but those of their CR LF.
void writeWithCrAlone(const fs::path& log, const fs::path& copy) {
    std::FILE* in = std::fopen(log.c_str(), "rb");
    std::FILE* out = std::fopen(copy.c_str(), "wb");
    if (!in || !out) {
        std::fprintf(stderr, "cannot copy %s to %s\n", log.string().c_str(), copy.string().c_str());
        std::exit(1);
    }
    std::vector<char> block(1 << 20);
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;) {
        const auto end = std::remove(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n), '\n');
        std::fwrite(block.data(), 1, static_cast<std::size_t>(end - block.begin()), out);
    }
    std::fclose(in);
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", copy.string().c_str());
        std::exit(1);
    }
}

// Pelmar's start-up on a folder, each run in a fresh context after `clean` took away what the
// last run wrote.
Side startUpSide(BenchLog& bench, std::optional<Context>& ctx, const fs::path& folder,
                 const std::function<void()>& clean) {
    return {[&bench, &ctx, folder, clean] {
                ctx.reset();
                clean();
                ctx.emplace(folder, bench.messages, bench.clock, bench.files);
                connectSelectionHandlers(*ctx);
            },
            [&ctx] { startUp(*ctx); }};
}

}  // namespace

void startUpRows(BenchLog& bench, std::vector<Row>& rows) {
    const fs::path baselineCopy = bench.scratch("baseline.bak");
    const fs::path floorCopy = bench.scratch("floor.bak");
    const std::string floorNote =
        "floor: one read, its blocks written to a new file by a second thread while the first cuts field 2 and "
        "sorts the calls fully";
    std::optional<Context> ctx;
    {
        const auto t = bench.time({
            startUpSide(bench, ctx, bench.folder, [&] { bench.settle(); }),
            {[&] { bench.settle(); },
             [&] {
                 shell("cp " + shellQuoted(bench.log) + " " + shellQuoted(baselineCopy) + " && cut -d';' -f2 " +
                       shellQuoted(bench.log) + " | LC_ALL=C sort > /dev/null");
             }},
            {[&] { bench.settle(); }, [&] { copyCutAndSort(bench.log, floorCopy); }},
        });
        rows.push_back({bench.label("start-up"), t[0], t[1], t[2], "cp to a new file, then cut | sort; " + floorNote});
    }
    ctx.reset();

    // The same log with every line ended by a CR alone, which the backup must end with CR LF.
    const fs::path crFolder = bench.scratch("cr-alone");
    fs::create_directories(crFolder);
    const fs::path crLog = crFolder / "MixW2.log";
    writeWithCrAlone(bench.log, crLog);
    {
        // Not settle(), which would take the log too.
        const auto clean = [&] {
            fs::remove_all(crFolder / "PelmarBackup");
            fs::remove(floorCopy);
            ::sync();
        };
        const auto t = bench.time({
            startUpSide(bench, ctx, crFolder, clean),
            {clean, [&] { copyCutAndSort(crLog, floorCopy); }},
        });
        const double ofCrLf = t[0].median / rows.back().pelmar.median;
        rows.push_back({bench.label("start-up, CR alone"), t[0], std::nullopt, t[1],
                        "every line ended by a CR alone: " + ratioText(ofCrLf) +
                            " of the start-up above; floor: as above, on this file"});
    }
    ctx.reset();
    bench.settle();
}

}  // namespace pelmar::bench
