#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ScriptedFiles.h"
#include "TestSupport.h"
#include "testing/ReadAllLines.h"

namespace pelmar::testing {

inline const std::string kStamp = "20050314";  // the fixed clock's date

// temp.dat begins with the new text of the last save; the edits that make the old text of it
// again follow.
inline std::string tempBegins(const fs::path& temp, const std::string& text) {
    return readFile(temp).substr(0, text.size());
}

// An application folder with a log, a context over a scripted disk, and grid rows filled
// the way the search fills them.
struct SaveFixture {
    TempFolder folder;
    RecordingMessageBoxes messages;
    FixedClock clock;
    ScriptedFiles files;
    Context ctx{folder.path(), messages, clock, files};

    SaveFixture() {
        connectSelectionHandlers(ctx);
        ctx.state.logname = "MixW2.log";
    }
    explicit SaveFixture(const fs::path& existingFolder) : folder(existingFolder) {
        connectSelectionHandlers(ctx);
        ctx.state.logname = "MixW2.log";
    }

    fs::path path(const std::string& name) const { return folder.path() / pathOfName(name); }
    fs::path log() const { return path("MixW2.log"); }
    fs::path temp() const { return path("temp.dat"); }
    fs::path marker() const { return path("temp.dat.pending"); }
    void writeLog(const std::string& bytes) { writeFile(log(), bytes); }

    // Row r shows line n of the log as it is now, with the ticks asked for. The log's lines
    // are indexed as its loading would, though every second line, so that the save begins its
    // pass at the line start nearest its first edit even in these short logs.
    void show(int r, int n, bool sent, bool rcvd) {
        std::vector<std::string> lines;
        Files plain;
        readAllLines(plain, path(ctx.state.logname), lines, nullptr);
        ctx.lineIndex = lineIndexOf(readFile(path(ctx.state.logname)), 2);
        auto row = ctx.win.row(r);
        row.qsoindex.caption = std::to_string(n);
        row.qsoline = n >= 1 && n <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n - 1)] : "";
        row.qsodate.caption = "14.03.2005";
        row.qslsflag.ticked = sent;
        row.qslflag.ticked = rcvd;
        ctx.state.rowcount = std::max(ctx.state.rowcount, r + 1);
    }

    bool anyTick() const {
        for (int r = 0; r < kGridRows; ++r) {
            if (ctx.win.qslsflag[r].ticked || ctx.win.qslflag[r].ticked) return true;
        }
        return false;
    }
};

}  // namespace pelmar::testing
