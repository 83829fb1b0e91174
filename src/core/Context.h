#pragma once

// How data flows through Pelmar.
//
// Start-up reads the log once into the "List of Calls" and copies it into a dated backup.
// From then on the MasterTimer drives everything: every 200 ms the poll looks at the input
// box; when its text differs from the text of the last search, the poll upper-cases a copy,
// fills the "Selected" list with the log lines whose call begins with it, and runs the
// search, which fills the cleared grid, the counters and the status line from the lines
// whose call equals it. One read of the log serves both when the log did not change
// between them; the search reads it again when it did. The operator ticks rows; "Save Data" copies the log into "temp.dat", stamping
// today's date into the ticked rows' empty QSL fields, and then copies "temp.dat" back over
// the log. Every procedure reads and writes this one context: the session state, the
// window's controls as plain data, and the services for message boxes, files and the clock.
// The Qt view only draws the controls and hands clicks, keys and timer ticks to the procedures.

#include <filesystem>
#include <memory>

#include "core/MainControls.h"
#include "core/SessionState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"

namespace pelmar {

struct PollScan;

struct Context {
    Context(std::filesystem::path appFolder, MessageBoxes& messages, Clock& clock, Files& files);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // A file or folder below the application folder, from a text such as "\temp.dat".
    std::filesystem::path appPath(std::string_view backslashPath) const;
    // The current log.
    std::filesystem::path logPath() const;

    SessionState state;
    MainControls win;
    std::filesystem::path appFolder;
    MessageBoxes& messages;
    Clock& clock;
    Files& files;
    // Handlers running now: above 1 only behind a modal box (see HandlerScope).
    int handlersRunning = 0;
    // The list fill's pass over the log, which the search of the same poll uses instead of
    // reading the log again when it was made for the same text, filters and file state.
    std::shared_ptr<PollScan> pollScan;
};

}  // namespace pelmar
