#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ScriptedFiles.h"
#include "TestSupport.h"
#include "logfiles/engine/SaveMarker.h"
#include "testing/ReadAllLines.h"

namespace pelmar::testing {

inline const std::string kStamp = "20050314";  // the fixed clock's date

// What temp.dat holds behind its head, the room of the marker: the new text of the last
// save, then the edits that make the old text of it again.
inline std::string tempText(const fs::path& temp) {
    const std::string bytes = readFile(temp);
    return bytes.size() > kMarkerRoom ? bytes.substr(kMarkerRoom) : std::string();
}
inline std::string tempBegins(const fs::path& temp, const std::string& text) {
    return tempText(temp).substr(0, text.size());
}
// The marker at temp.dat's head, up to the zero that ends it; empty where the head holds
// none, as when temp.dat is an earlier Pelmar's, which begins with a line of the log.
inline std::string markerAtHead(const fs::path& temp) {
    const std::string bytes = readFile(temp);
    const std::string text = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
    const std::string words = "Pelmar save in progress";
    return text.compare(0, words.size(), words, 0, std::min(words.size(), text.size())) == 0 ? text : "";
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
    // The marker of a save: at temp.dat's head, or in the file an earlier Pelmar wrote; empty
    // when there is none.
    std::string markerText() const {
        if (fs::exists(marker())) return readFile(marker());
        return fs::exists(temp()) ? markerAtHead(temp()) : std::string();
    }
    bool marked() const { return fs::exists(marker()) || !markerText().empty(); }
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
