// A save with two ticked rows, its first changed line at a share of the log, and the undo of
// that save, for each share of Inputs::saves.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchLog.h"
#include "Floors.h"
#include "Rows.h"
#include "Shell.h"
#include "core/Context.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"
#include "logfiles/engine/UndoJournal.h"
#include "search/Poll.h"

namespace pelmar::bench {

namespace fs = std::filesystem;

namespace {

// A date stamp: the bytes each tick adds to a field that was empty.
constexpr std::int64_t kStampBytes = 8;

// Ticks the first two rows from line `from` on that take a tick: QSL sent where it is still
// "N", QSL received otherwise. Returns the line of the first, 0 when none took one.
std::int32_t tickTwoRows(Context& ctx, std::int32_t from) {
    std::int32_t first = 0;
    int ticked = 0;
    for (int row = 0; row < ctx.state.rowcount && ticked < 2; ++row) {
        const auto line = static_cast<std::int32_t>(std::stol(ctx.win.qsoindex[row].caption));
        if (line < from) continue;
        if (ctx.win.QSLS[row].caption == "N") {
            ctx.win.qslsflag[row].ticked = true;
        } else if (ctx.win.QSL[row].caption == "N") {
            ctx.win.qslflag[row].ticked = true;
        } else {
            continue;
        }
        if (ticked++ == 0) first = line;
    }
    return first;
}

}  // namespace

void saveRows(BenchLog& bench, std::vector<Row>& rows) {
    Context& ctx = bench.context();
    const fs::path baselineTemp = bench.scratch("baseline.dat");
    const fs::path floorJournal = bench.scratch("floor.journal");
    // The baseline of every rewrite: the log copied out and back, both flushed.
    const Side copyBackAndSync = {[&] {
                                      bench.restore();
                                      bench.settle();
                                  },
                                  [&] {
                                      shell("cp " + shellQuoted(bench.log) + " " + shellQuoted(baselineTemp) +
                                            " && cp " + shellQuoted(baselineTemp) + " " + shellQuoted(bench.log) +
                                            " && sync " + shellQuoted(baselineTemp) + " " + shellQuoted(bench.log));
                                  }};
    const std::string floorNote =
        "floor: from that line a journal written and flushed, then the log in place and flushed";

    // The undo journal as years of saves leave it: 10,000 records of a stamp each.
    const fs::path journal = journalPath(ctx.appFolder, ctx.state.logname);
    std::string tenThousand;
    for (std::uint64_t n = 1; n <= 10000; ++n) {
        tenThousand += formatSave({n, {2005, 3, 14, 9, 5, 0}, ctx.state.logname, {{1, 5, "20050314", "x"}}, false});
    }
    const auto rowsAt = [&](const SaveAt& at, const std::string& journalText) {
        // A save that did not do its work must not pass for a fast one.
        bool missed = false;  // the first tick fell on another line
        bool wrongSize = false;
        const auto ticked = [&] {
            bench.restore();
            // Settling removes the backup folder, and the journal in it with it.
            bench.settle();
            if (!journalText.empty()) {
                fs::create_directories(journal.parent_path());
                if (!(std::ofstream(journal, std::ios::binary) << journalText)) {
                    std::fprintf(stderr, "cannot write %s\n", journal.string().c_str());
                    std::exit(1);
                }
                ::sync();
            }
            bench.type(at.call);
            Poll(ctx);
            missed = missed || tickTwoRows(ctx, at.line) != at.line;
        };
        const auto checked = [&](const char* wrong) {
            std::string text = missed ? "; THE FIRST TICK MISSED THAT LINE" : "";
            if (wrongSize) text += wrong;
            missed = wrongSize = false;
            return text;
        };
        const auto floorAt = [&](std::int64_t change) {
            return Side{[&] {
                            bench.restore();
                            bench.settle();
                        },
                        [&, change] { rewriteFrom(bench.log, floorJournal, at.offset, change); }};
        };
        const std::string where =
            " at " + std::to_string(at.percent) + "%" + (journalText.empty() ? "" : ", a journal of 10,000 saves");
        {
            const auto t = bench.time({
                {ticked,
                 [&] {
                     Save_QSL_Marks(ctx);
                     wrongSize = wrongSize || fs::file_size(bench.log) != bench.bytes + 2 * kStampBytes;
                 }},
                copyBackAndSync,
                floorAt(2 * kStampBytes),
            });
            rows.push_back({bench.label("save, two ticked rows, first" + where), t[0], t[1], t[2],
                            "line " + std::to_string(at.line) + " first changed" +
                                checked("; DID NOT STAMP TWO FIELDS") + "; cp, cp, sync; " + floorNote});
        }
        {
            const auto t = bench.time({
                {[&] {
                     ticked();
                     Save_QSL_Marks(ctx);
                 },
                 [&] {
                     undoLastSave(ctx);
                     wrongSize = wrongSize || fs::file_size(bench.log) != bench.bytes;
                 }},
                copyBackAndSync,
                floorAt(-2 * kStampBytes),
            });
            rows.push_back({bench.label("undo of that save" + where), t[0], t[1], t[2],
                            "took two stamps back" + checked("; DID NOT TAKE TWO STAMPS BACK") + "; cp, cp, sync; " +
                                floorNote + ", and cut"});
        }
    };
    for (const SaveAt& at : bench.inputs().saves) rowsAt(at, {});
    // A journal of years: within noise of an empty one.
    if (!bench.inputs().saves.empty()) rowsAt(bench.inputs().saves.back(), tenThousand);
    fs::remove(journal);
    bench.restore();
    bench.settle();
}

}  // namespace pelmar::bench
