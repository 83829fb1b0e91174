#pragma once

namespace pelmar {

struct Context;

// The field rules applied to `curline`. None of them can fail: a missing field reads as empty.
//
// Test only: the scans of the poll and the search compare field 2 through CallMatcher,
// straight from the line; these two are the rule they are held to.
void Extract_Call(Context& ctx);   // callmatch: field 2 equals inputtext
void Extract_Call2(Context& ctx);  // field 2 begins with inputtext: add it to ListSel

void Extract_Band(Context& ctx);  // lineband: band of field 7, or its kHz text
void Calc_Band(Context& ctx);     // lineband: kHz text to band name, when one fits
void Extract_Mode(Context& ctx);  // linemode: field 10

}  // namespace pelmar
