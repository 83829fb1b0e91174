#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/QsoRow.h"
#include "core/TextSource.h"
#include "platform/Announcement.h"
#include "platform/CheckBox.h"
#include "platform/Label.h"
#include "platform/Mark.h"
#include "platform/MenuItem.h"
#include "platform/SortedListBox.h"
#include "platform/TextBox.h"
#include "platform/Timer.h"

namespace pelmar {

inline constexpr int kGridRows = 15;
inline constexpr int kModeNames = 30;  // the most mode names the modes file gives
// The items of the filter menus, their first, which drops the filter, included.
inline constexpr int kBandItems = 13;              // "All Bands" and the band table's bands
inline constexpr int kModeItems = kModeNames + 1;  // "All Modes" and the mode names

// How the view lays out a list's items.
enum class ListLayout {
    AtOnce,
    Batched,  // between other events: a list filled anew with up to some hundred thousand items
};

// Where a tick box stands in the grid: a screen reader names it from the QSO of its row.
struct GridPlace {
    int row = 0;
    QslColumn column = QslColumn::Sent;
};

// A control of the window model, the name the window's design gives it ("qsodate[3]") and
// what the view must know of it beyond its kind.
struct ControlBinding {
    using Member = std::variant<Label*, CheckBox*, TextBox*, SortedListBox*, Mark*, MenuItem*>;
    std::string name;
    Member member;
    TextSource texts = TextSource::Log;
    ListLayout layout = ListLayout::AtOnce;
    std::optional<GridPlace> grid = std::nullopt;  // the grid's tick boxes
};

// The controls of the main window `Pelmar` as plain data, in their design state. The view
// draws them; the procedures read and write them. Each member keeps its name of the design.
struct MainControls {
    MainControls();

    std::string caption = "Pelmar  Add-On for MixW ";  // the window title

    TextBox inputfield;            // the call typed; the poll is its only observer
    Label stncall;                 // the call of the last search (its tag: the upper-cased input)
    Label userinfo;                // the status line: QSO found, "NO ... QSO", "call not in log"
    Label DispConf;                // how many of the QSO found are confirmed
    Label anz;                     // how many entries the "Selected" list holds
    Label loginfo;                 // how many lines the log has
    Label DispFilename;            // the log's name without its extension
    Label Label18;                 // the log's file name, above the lists
    Label Label17;                 // "Log Data" above the grid, and the page shown
    Label ModDisplay;              // the mode filter; a click drops it
    Label BandDisplay;             // the band filter; a click drops it
    Mark Line1;                    // shown while a mode filter is set
    Mark Line2;                    // shown while a band filter is set
    CheckBox SelOpen;              // "open NO QSL rcvd only": confirmed QSOs are counted, not shown
    CheckBox AutoSelOn;            // "Autoselect": a single matching call goes into the input box
    SortedListBox ListSel;         // the "Selected" list: calls that begin with the input
    SortedListBox callslist;       // the "List of Calls": field 2 of every log line
    SortedListBox ListOfLogfiles;  // the log files of the folder, while "Select Logfile" is open
    Timer MasterTimer;             // the input poll, every 200 ms
    Timer Blinktimer;              // blinks a status text that begins with "NO"
    Announcement announcement;     // results spoken to a screen reader; no control of the design

    // The grid, row r of each array (see QsoRow).
    std::array<CheckBox, kGridRows> qslsflag;  // tick: stamp QSL sent
    std::array<Label, kGridRows> QSLS;         // QSL sent: "Y" or "N"
    std::array<CheckBox, kGridRows> qslflag;   // tick: stamp QSL received
    std::array<Label, kGridRows> QSL;          // QSL received: "Y" or "N"
    std::array<Label, kGridRows> qsodate;      // DD.MM.YYYY
    std::array<Label, kGridRows> qsotime;      // hhmm
    std::array<Label, kGridRows> qsoband;      // the frequency in kHz
    std::array<Label, kGridRows> qsomode;      // field 10
    std::array<Label, kGridRows> qsoindex;     // the line's number in the log, which the save reads back
    // The text of the log line each row shows, so that a save can tell whether the line
    // at that number is still the same QSO. No control of the design.
    std::array<std::string, kGridRows> qsoline;

    MenuItem SelLogFile;                    // "Select Logfile", or "Close List of Logfiles" while the list is open
    MenuItem DelBakFiles;                   // "Delete Backup LogFiles"
    MenuItem UndoLastSave;                  // "Undo Last Save": enabled while the log's journal holds a save to undo
    std::array<MenuItem, kBandItems> band;  // "All Bands" and the bands
    std::array<MenuItem, kModeItems> mode;  // "All Modes" and the names of the modes file

    QsoRow row(int r);

    // Every control the view draws, by its name in the design: the one table that binds a
    // design name to its member. Built on each call, so a copy of the controls binds its own.
    std::vector<ControlBinding> bindings();
};

}  // namespace pelmar
