#pragma once

namespace pelmar {

struct Context;

// The field rules for field 2 of `curline`, as the scans of the poll and the search are held
// to them: those compare field 2 through CallMatcher, straight from the line. Neither can
// fail: a missing field reads as empty.
void Extract_Call(Context& ctx);   // callmatch: field 2 equals inputtext
void Extract_Call2(Context& ctx);  // field 2 begins with inputtext: add it to ListSel

}  // namespace pelmar
