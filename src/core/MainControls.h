#pragma once

#include <array>
#include <string>

#include "core/QsoRow.h"
#include "platform/CheckBox.h"
#include "platform/Label.h"
#include "platform/Mark.h"
#include "platform/MenuItem.h"
#include "platform/SortedListBox.h"
#include "platform/TextBox.h"
#include "platform/Timer.h"

namespace pelmar {

inline constexpr int kGridRows = 15;
inline constexpr int kModeItems = 30;
inline constexpr int kBandItems = 13;  // "All Bands" and the band table's bands

// The controls of the main window `Pelmar` as plain data, in their design state.
// The view draws them; the procedures read and write them.
struct MainControls {
    MainControls();

    std::string caption = "Pelmar  Add-On for MixW ";  // the window title

    TextBox inputfield;
    Label stncall;
    Label userinfo;
    Label DispConf;
    Label anz;
    Label loginfo;
    Label DispFilename;
    Label Label18;
    Label ModDisplay;
    Label BandDisplay;
    Mark Line1;
    Mark Line2;
    CheckBox SelOpen;
    CheckBox AutoSelOn;
    SortedListBox ListSel;
    SortedListBox callslist;
    SortedListBox ListOfLogfiles;
    Timer MasterTimer;
    Timer Blinktimer;

    std::array<CheckBox, kGridRows> qslsflag;
    std::array<Label, kGridRows> QSLS;
    std::array<CheckBox, kGridRows> qslflag;
    std::array<Label, kGridRows> QSL;
    std::array<Label, kGridRows> qsodate;
    std::array<Label, kGridRows> qsotime;
    std::array<Label, kGridRows> qsoband;
    std::array<Label, kGridRows> qsomode;
    std::array<Label, kGridRows> qsoindex;
    // The text of the log line each row shows, so that a save can tell whether the line
    // at that number is still the same QSO.
    std::array<std::string, kGridRows> qsoline;

    MenuItem SelLogFile;
    MenuItem DelBakFiles;
    std::array<MenuItem, kBandItems> band;
    std::array<MenuItem, kModeItems + 1> mode;

    QsoRow row(int r);
};

}  // namespace pelmar
