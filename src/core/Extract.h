#pragma once

namespace pelmar {

struct Context;

// The field rules applied to `curline`. None of them can fail: a missing field reads as empty.
// Those of field 2 are the tests' (testing/CallRules.h): the scans compare field 2 straight
// from the line.
void Extract_Band(Context& ctx);  // lineband: band of field 7, or its kHz text
void Calc_Band(Context& ctx);     // lineband: kHz text to band name, when one fits
void Extract_Mode(Context& ctx);  // linemode: field 10

}  // namespace pelmar
