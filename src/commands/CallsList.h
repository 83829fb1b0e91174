#pragma once

namespace pelmar {

struct Context;

// The selection handling of `callslist`: clears the display and puts the selected call,
// or nothing, into the input box. Runs on every set of the list's selected index.
void Callslist_Click(Context& ctx);

}  // namespace pelmar
