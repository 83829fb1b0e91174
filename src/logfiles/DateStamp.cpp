/*
 * Fills the session's date order and date stamp from the clock.
 */
#include "logfiles/DateStamp.h"

#include "core/Context.h"

namespace pelmar {

void Detect_Date_Order(Context& ctx) {
    std::string d = ctx.clock.shortDateText();
    // The dot is tried first, then hyphen, then slash; with none, dateorder keeps its earlier
    // value.
    if (d.find('.') != std::string::npos) {
        ctx.state.dateorder = "EUR";
    } else if (d.find('-') != std::string::npos) {
        ctx.state.dateorder = "ISO";
    } else if (d.find('/') != std::string::npos) {
        ctx.state.dateorder = "USA";
    }
}

void Make_Date_Stamp(Context& ctx) { ctx.state.datestamp = eightDigitDate(ctx.clock.now()); }

}  // namespace pelmar
