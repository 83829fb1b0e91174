#pragma once

// How data flows through Pelmar.
//
// The view (src/ui) draws the window model and hands every click, key and timer tick to a
// handler of src/commands, which calls the procedures of src/search and src/logfiles; all
// of them read and write this one context: the session state, the window's controls as
// plain data (MainControls) and the services for message boxes, files and the clock.
//
// startUp (commands) finishes a save that a crash cut short, reads the log once into the
// "List of Calls" and copies it into a dated backup. From then on the MasterTimer drives
// the search: every 200 ms Poll (search) looks at the input box; when its text differs from
// the text of the last search, it upper-cases a copy, Fill_ListSel fills the "Selected"
// list with the log lines whose call begins with it, and Search_QSOs fills the cleared
// grid, the counters and the status line from the lines whose call equals it. One read of
// the log serves both: Fill_ListSel hands its pass to Search_QSOs, which uses it when the
// log did not change between them. The operator ticks rows;
// "Save Data" runs Save_QSL_Marks (logfiles), which turns the ticked rows into edits for
// the save engine (SaveEngine.h): it writes the new text into "temp.dat", records the save
// at that file's head, rewrites the log in place from its first changed line, and returns
// what happened, which Save_QSL_Marks shows as one message. The cards a save stamped go on
// to the award model (awards/, through commands), which counts the log by DXCC entity and
// keeps what they confirmed for the first time.

#include <filesystem>
#include <memory>

#include "core/GridPages.h"
#include "core/LineIndex.h"
#include "core/MainControls.h"
#include "core/SessionState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"

namespace pelmar {

class AwardBook;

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
    // Polls since the last search whose result a screen reader has not been told; -1: told.
    int unspokenSearchPolls = -1;
    // Every QSO of the last search, which the grid shows a page at a time.
    GridPages pages;
    // The folder that holds the program, where the Windows zip's country file lies; empty
    // where it is not known.
    std::filesystem::path programFolder;
    // What the cards add up to for DXCC, made when first asked for (awards/).
    std::shared_ptr<AwardBook> awards;
    // The log as the "List of Calls" was read from it; exists is false when it changed while
    // it was read, or could not be read. While the log is still so, that list holds the call
    // of each line a search reads.
    FileStatus callsListLog;
    // Where the log's lines began when it was last read whole, by the loading or a save; the
    // next save begins reading near its first edit.
    LineIndex lineIndex;
};

}  // namespace pelmar
