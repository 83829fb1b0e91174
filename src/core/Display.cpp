/*
 * Resets the window and the session state at two depths. Clear_Display wipes what a search has
 * shown, using clearGridRows for the rows, while Reset_Log_State drops the calls list and the
 * values derived from the log, and leaves the grid alone.
 */
#include "core/Display.h"

#include "core/Context.h"
#include "core/Names.h"

namespace pelmar {

void clearGridRows(MainControls& w) {
    for (int r = 0; r < kGridRows; ++r) {
        w.qslsflag[r].ticked = false;
        w.qslflag[r].ticked = false;
        for (Label* l : {&w.qsodate[r], &w.qsotime[r], &w.qsoband[r], &w.qsomode[r], &w.qsoindex[r]}) {
            l->caption.clear();
        }
        w.qsoline[r].clear();
        for (Label* l : {&w.QSL[r], &w.QSLS[r]}) {
            l->backColour = kWhite;
            l->caption.clear();
            l->visible = false;
        }
    }
}

void Clear_Display(Context& ctx) {
    SessionState& s = ctx.state;
    MainControls& w = ctx.win;
    if (s.keepinput == 0) w.inputfield.setText({});
    // The wish to keep the text holds for one call; the next one empties the box unless keepinput
    // is set again.
    s.keepinput = 0;
    w.stncall.caption.clear();
    w.stncall.tag.clear();
    w.userinfo.caption.clear();
    clearGridRows(w);
    s.foundcount = 0;
    s.confcount = 0;
    s.rowcount = 0;
    // Emptied even when the box keeps its text, so the two can differ afterwards.
    s.lastinput.clear();
    s.lastinputlen = 0;
    w.DispConf.caption.clear();
    w.anz.caption.clear();
    s.selcount = 0;
    ctx.pages.clear();
    w.Label17.caption = kLogDataHeading;
}

void Reset_Log_State(Context& ctx) {
    SessionState& s = ctx.state;
    ctx.win.callslist.setSelectedIndex(-1);
    ctx.win.callslist.clear();
    s.foundcount = 0;
    s.confcount = 0;
    s.rowcount = 0;
    s.lineno = 0;
    s.linecount = 0;
    s.selcount = 0;
    s.inputtext.clear();
    s.lastinput.clear();
    s.inputlen = 0;
    s.lastinputlen = 0;
    s.curline.clear();
}

}  // namespace pelmar
