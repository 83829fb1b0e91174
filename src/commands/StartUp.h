#pragma once

#include <string>

namespace pelmar {

struct Context;

inline constexpr const char* kVersion = "1.70";

// The main window's load handling: loads the default log, or the log of that name in the
// folder (a file given on the command line), and sets everything up.
// Every failure is reported in a message box; start-up always ends usable.
void startUp(Context& ctx);
void startUp(Context& ctx, const std::string& logname);

// Appends version, credit and user to the window caption. Runs once, at start-up.
void composeTitle(Context& ctx);

}  // namespace pelmar
