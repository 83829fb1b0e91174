#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pelmar {

// The main window's single record of working data. Texts are the log's own bytes.
//
// Fields marked "record only" are written as the procedures go but read by no procedure;
// they stay so that the state after each step is complete, and the tests read them.
struct SessionState {
    std::string version;                    // "1.70", for the window title
    std::string datestamp;                  // today as YYYYMMDD, the text a save stamps
    std::string usercall;                   // field 1 of the log's last line, for the window title
    std::string selname;                    // the log picked from the list of log files
    std::string logname;                    // the current log's file name
    std::int32_t foundcount = 0;            // QSOs found by the last search
    std::int32_t confcount = 0;             // of them, those with a QSL received
    std::int32_t rowcount = 0;              // grid rows in use
    std::int32_t lineno = 0;                // the line being examined, from 1
    std::int32_t linecount = 0;             // the log's lines when it was loaded; searches read no more
    std::int32_t selcount = 0;              // lines in the "Selected" list; 1 when they all carry one call
    std::string inputtext;                  // the input box's text, upper-cased once a search starts
    std::string lastinput;                  // the text of the last search
    std::int32_t inputlen = 0;              // record only: the length of inputtext
    std::int32_t lastinputlen = 0;          // record only: the length of lastinput
    std::string curline;                    // the log line being examined
    std::int32_t callmatch = 0;             // 1 when the last line that passed the filters was a match
    std::int32_t keepinput = 0;             // 1: the next Clear_Display keeps the input box's text
    std::string backupname;                 // "\" and the file name of the backup of this loading
    std::array<std::string, 31> modenames;  // entries 1 to 30; entry 0 is unused
    std::int32_t modecount = 0;             // mode names read from the modes file
    std::string modefilter;                 // "All Modes" or a mode name
    std::string linemode;                   // record only: field 10 of the last line read
    std::string bandfilter;                 // "All Bands" or a band name
    std::string lineband;                   // record only: the band, or the kHz text, of the last line read
    std::string dateorder;                  // record only: "EUR", "ISO" or "USA", from the regional date
};

}  // namespace pelmar
