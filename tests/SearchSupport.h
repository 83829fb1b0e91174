#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"
#include "commands/StartUp.h"
#include "commands/Timers.h"
#include "core/LogLine.h"
#include "search/Poll.h"

namespace pelmar::testing {

// A log line with the fields the search reads; fields 4, 8, 9 and 11 as MixW2 writes them.
inline std::string qso(const std::string& call, const std::string& when = "200503141230", const std::string& sent = "",
                       const std::string& rcvd = "", const std::string& hz = "14074000",
                       const std::string& mode = "SSB") {
    return "DL0PEL;" + call + ";" + when + ";" + when + ";" + sent + ";" + rcvd + ";" + hz + ";599;599;" + mode +
           ";Name;;";
}

// A log line with `date` in field 5 (sent) or 6 (received), as a save stamps it.
inline void stampField(std::string& line, int fieldNo, const std::string& date) {
    line.insert(separatorPos(line, fieldNo - 1) + 1, date);
}

// A harness started on a log of the given lines.
struct SearchHarness : Harness {
    explicit SearchHarness(const std::vector<std::string>& lines) {
        writeLog(crlf(lines));
        startUp(ctx);
    }

    // Puts a text into the input box, as the operator types it, and lets one tick pass.
    void type(const std::string& text) {
        ctx.win.inputfield.text = text;
        MasterTimer_Timer(ctx);
    }

    // What the band and mode commands leave behind.
    void setFilters(const std::string& band, const std::string& mode) {
        ctx.state.bandfilter = band;
        ctx.win.BandDisplay.caption = band;
        ctx.state.modefilter = mode;
        ctx.win.ModDisplay.caption = mode;
    }

    // Row r as Clear_Display leaves it: no text, state labels hidden.
    bool rowBlank(int r) const {
        const MainControls& w = ctx.win;
        for (const Label* l : {&w.qsodate[r], &w.qsotime[r], &w.qsoband[r], &w.qsomode[r], &w.qsoindex[r]}) {
            if (!l->caption.empty()) return false;
        }
        return w.qsoline[r].empty() && !w.QSL[r].visible && !w.QSLS[r].visible;
    }
};

}  // namespace pelmar::testing
