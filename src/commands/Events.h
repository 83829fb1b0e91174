#pragma once

#include <functional>

namespace pelmar {

struct Context;

// Gives callslist and ListOfLogfiles their selection handling. Once, on a fresh context,
// before Start_Up.
void Connect_Selection_Handlers(Context& ctx);

// Runs the handler of one event of the view: a click, a key, a menu command, a selection.
// Timer ticks that its modal boxes deliver meanwhile do nothing.
void Handle_Event(Context& ctx, const std::function<void()>& handler);

}  // namespace pelmar
