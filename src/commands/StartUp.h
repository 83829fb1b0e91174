#pragma once

#include <string>

namespace pelmar {

struct Context;

inline constexpr const char* kVersion = "1.70";

// The main window's load handling: loads the default log and sets everything up.
// Every failure is reported in a message box; start-up always ends usable.
void startUp(Context& ctx);

// Appends version, credit and user to the window caption. Runs once, at start-up.
void composeTitle(Context& ctx);

}  // namespace pelmar
