#pragma once

namespace pelmar {

struct Context;

// One MasterTimer tick: filter marks, stray ticks, and on changed input the "Selected"
// list and the search. A poll with unchanged input reads no file.
void Poll(Context& ctx);
// Upper-cases a to z of `inputtext`; every other byte stays.
void Convert_To_BigLetters(Context& ctx);
// Fills the "Selected" list with the calls that begin with `inputtext`; Autoselect.
void Fill_ListSel(Context& ctx);

}  // namespace pelmar
