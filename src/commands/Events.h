#pragma once

#include <functional>

namespace pelmar {

struct Context;

// Gives callslist and ListOfLogfiles their selection handling and SelOpen its click
// handling. Once, on a fresh context, before startUp.
void connectSelectionHandlers(Context& ctx);

// Runs the handler of one event of the view: a click, a key, a menu command, a selection.
// Timer ticks that its modal boxes deliver meanwhile do nothing.
void handleEvent(Context& ctx, const std::function<void()>& handler);

}  // namespace pelmar
