/*
 * Holds the layout of four windows and the main menu as tables, and converts their twips to
 * pixels. Small factories fill one ControlDesign each, the make functions collect them, and each
 * accessor builds its table on the first call and returns the same object afterwards. Captions
 * that the window model also holds are read from one untouched model. The order of entries counts:
 * within one stacking layer a later control lies in front of an earlier one, and a menu stands
 * before its items.
 */
#include "ui/Design.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "core/MainControls.h"

namespace pelmar::ui {

namespace {

using K = ControlKind;

// The bytes run blue, green, red from high to low, so kRed fills the lowest byte and kBlue the
// third.
constexpr Colour kBlack = 0x00000000;
constexpr Colour kWhite = 0x00FFFFFF;
constexpr Colour kRed = 0x000000FF;
constexpr Colour kYellow = 0x0000FFFF;
constexpr Colour kLightGrey = 0x00E0E0E0;
constexpr Colour kBlue = 0x00FF0000;
// toQColor looks these up in the palette instead of splitting their bytes. kSysTitleText and
// kSysHighlightText both come out as the highlighted-text colour, and kSysBorder as the button
// colour.
constexpr Colour kSysWindowText = 0x80000008;
constexpr Colour kSysTitleText = 0x80000009;
constexpr Colour kSysBorder = 0x8000000A;
constexpr Colour kSysHighlightText = 0x8000000E;

// The families are std::string, so these fonts may be constructed during start-up. A design
// requested from a static initialiser in another source file could copy a font before it exists.
const FontDesign kVerdana975B{"Verdana", 9.75, true};
const FontDesign kVerdana9B{"Verdana", 9, true};
const FontDesign kVerdana825B{"Verdana", 8.25, true};
const FontDesign kArial12B{"Arial", 12, true};
const FontDesign kArial975B{"Arial", 9.75, true};
const FontDesign kArial9B{"Arial", 9, true};
const FontDesign kArial9{"Arial", 9, false};
const FontDesign kArial825B{"Arial", 8.25, true};
const FontDesign kSans825B{"MS Sans Serif", 8.25, true};
const FontDesign kSans825{"MS Sans Serif", 8.25, false};
// The empty family makes designFont return the window's own font; points and bold are then not
// looked at.
const FontDesign kWindowFont{};

const char* const kInputTip = " Input callsign of station QSL rcvd ";
const char* const kNewTip = "Flag setting for new QSL received";

// Places and sizes are in twips. kNoColour as back makes the label transparent, and the text is
// centred unless the caller sets leftAligned on the result.
ControlDesign label(std::string name, std::string caption, int l, int t, int w, int h, Colour back, Colour text,
                    FontDesign font, bool border = false, std::string tip = {}) {
    ControlDesign c;
    c.name = std::move(name);
    c.kind = K::Label;
    c.left = l, c.top = t, c.width = w, c.height = h;
    c.back = back, c.text = text;
    c.font = std::move(font);
    c.caption = std::move(caption);
    c.singleBorder = border;
    c.tooltip = std::move(tip);
    return c;
}

// Fills the fields as for a label and then overwrites the kind. Border, tooltip and accessible
// texts keep their defaults, so callers set those afterwards on the returned copy or on the table
// entry.
ControlDesign control(K kind, std::string name, std::string caption, int l, int t, int w, int h, Colour back,
                      Colour text, FontDesign font) {
    ControlDesign c = label(std::move(name), std::move(caption), l, t, w, h, back, text, std::move(font));
    c.kind = kind;
    return c;
}

// A border of kNoColour means none. Corners are square unless the caller sets rounded on the
// result.
ControlDesign panel(std::string name, int l, int t, int w, int h, Colour fill, Colour border) {
    ControlDesign c;
    c.name = std::move(name);
    c.kind = K::Panel;
    c.left = l, c.top = t, c.width = w, c.height = h;
    c.back = fill;
    c.border = border;
    return c;
}

// Takes the two ends of a vertical line and stores top and height: 705 to 1025 gives top 705,
// height 320. The width stays 0 because geometryOf gives lines a fixed width in pixels. A line
// starts hidden and appears only when it is shown at run time.
ControlDesign line(std::string name, int x, int y1, int y2, Colour colour) {
    ControlDesign c;
    c.name = std::move(name);
    c.kind = K::Line;
    c.left = x, c.top = y1, c.width = 0, c.height = y2 - y1;
    c.border = colour;
    c.visible = false;
    return c;
}

// indexed("qsodate", 3) gives "qsodate[3]". The built widgets are found by exactly this string, so
// its form must not change on one side alone.
std::string indexed(const char* array, int i) { return std::string(array) + "[" + std::to_string(i) + "]"; }

// The window model in its design state: the captions of the controls and menu items it holds.
const MainControls& model() {
    // Built on first use and const, so captions copied from it are the initial ones and do not
    // follow later changes in the live window.
    static const MainControls controls;
    return controls;
}

WindowDesign makeMain() {
    WindowDesign w;
    w.name = "Pelmar";
    w.caption = model().caption;
    w.width = 11025;
    w.height = 6825;
    w.back = 0x00C0C0C0;
    w.font = {"Arial", 9.75, false};
    auto& c = w.controls;

    // Header area, all of it on Shape1, which is 30 twips wider than the inner area.
    c.push_back(panel("Shape1", 0, 0, 11055, 1455, kLightGrey, kLightGrey));
    c.push_back(label("Label19", "Log File", 240, 120, 1575, 255, kNoColour, kBlack, kVerdana975B, false, kInputTip));
    c.push_back(label("DispFilename", "", 240, 360, 1575, 375, kYellow, kRed, kArial12B, true));
    // When shown, the list covers Label19 and DispFilename: it has their left edge and width,
    // spans 0 to 840 while they end at 735, and lists lie in a higher layer than labels.
    ControlDesign logfiles = control(K::List, "ListOfLogfiles", "", 240, 0, 1575, 840, 0x00C0FFFF, kRed, kSans825B);
    logfiles.visible = false;
    logfiles.tooltip = "List sorted by name";
    logfiles.accessibleName = "Log files";
    logfiles.accessibleDescription = "Choose the log to work on";
    c.push_back(logfiles);
    c.push_back(label("Label8", "Data Input", 2520, 120, 1575, 255, kNoColour, kBlack, kVerdana975B, false, kInputTip));
    c.push_back(control(K::TextBox, "inputfield", "", 2520, 360, 1575, 375, 0x00C0FFC0, kRed, kArial12B));
    // back() is the entry pushed just before, so a line like this must directly follow its
    // push_back.
    c.back().accessibleName = "Call sign";
    c.push_back(label("Label1", "Call", 4440, 120, 2055, 255, kNoColour, kBlack, kVerdana975B));
    c.push_back(label("stncall", "", 4440, 360, 2055, 375, kYellow, kRed, kArial12B, true));
    c.push_back(label("Label2", "Info", 7080, 120, 2055, 255, kNoColour, kBlack, kVerdana975B));
    c.push_back(label("userinfo", "", 7080, 390, 2055, 300, kYellow, kBlack, kArial825B, true));
    c.push_back(label("DispConf", "", 9240, 390, 1335, 300, kYellow, kBlack, kArial825B, true));
    c.push_back(control(K::CheckBox, "SelOpen", model().SelOpen.caption, 4440, 840, 2535, 255, kLightGrey,
                        kSysWindowText, kArial825B));
    c.push_back(control(K::CheckBox, "AutoSelOn", model().AutoSelOn.caption, 4440, 1080, 1455, 255, kLightGrey,
                        kSysWindowText, kArial825B));
    c.push_back(control(K::Button, "SaveButton", "Save Data", 720, 1080, 1095, 255, 0x0000FF00, kNoColour, kSans825));
    c.push_back(
        control(K::Button, "ClearButton", "Clear Screen", 2520, 1080, 1095, 255, 0x00FFFFC0, kNoColour, kSans825));
    c.push_back(label("Label15", "Band", 7080, 840, 1095, 255, kNoColour, kBlack, kArial825B));
    c.push_back(label("BandDisplay", model().BandDisplay.caption, 7080, 1035, 1095, 285, kRed, kSysHighlightText,
                      kArial9B, true));
    c.push_back(label("Label13", "Mode", 8280, 840, 1095, 255, kNoColour, kBlack, kArial825B));
    c.push_back(label("ModDisplay", model().ModDisplay.caption, 8280, 1035, 1095, 285, kRed, kSysHighlightText,
                      kArial9B, true));
    // Both lines run from just below userinfo, which ends at 690, to just above the two displays
    // at 1035. The x of 8100 falls within BandDisplay (7080 to 8175), that of 8325 within
    // ModDisplay (8280 to 9375).
    c.push_back(line("Line2", 8100, 705, 1025, kRed));
    c.push_back(line("Line1", 8325, 705, 1025, kRed));

    // Column headings and the two lists.
    c.push_back(label("Label3[1]", "QSL sent", 120, 1560, 1095, 255, kNoColour, 0x00800000, kVerdana9B));
    c.push_back(label("Label3[0]", "QSL rcvd", 1320, 1560, 1095, 255, kNoColour, 0x00008000, kVerdana9B));
    c.push_back(label("Label20", "new", 240, 1920, 495, 255, kYellow, kBlack, kArial825B, true, kNewTip));
    c.push_back(label("Label10", "new", 1440, 1920, 495, 255, kYellow, kBlack, kArial825B, true, kNewTip));
    c.push_back(label("Label17", "Log Data", 2520, 1560, 5535, 255, kNoColour, kBlack, kVerdana9B));
    c.push_back(label("Label4", "Date", 2520, 1920, 1215, 255, kLightGrey, kBlack, kVerdana825B));
    c.push_back(label("Label5", "Time", 3840, 1920, 735, 255, kLightGrey, kBlack, kVerdana825B));
    c.push_back(label("Label9", "QRG [kHz]", 4680, 1920, 1215, 255, kLightGrey, kBlack, kVerdana825B));
    c.push_back(label("Label6", "Mode", 6000, 1920, 1215, 255, kLightGrey, kBlack, kVerdana825B));
    c.push_back(label("Label7", "Line #", 7320, 1920, 735, 255, kLightGrey, kBlack, kVerdana825B));
    c.push_back(label("Label18", model().Label18.caption, 8160, 1560, 2775, 255, kNoColour, 0x000000C0, kVerdana9B));
    c.push_back(label("Label12", "Selected", 8160, 1920, 1335, 255, kLightGrey, kBlack, kVerdana825B));
    // This label ends at 2445 but the list below starts at 2400. The list is in the higher layer,
    // so it hides the lowest 45 twips; the same holds for loginfo and callslist.
    c.push_back(label("anz", "", 8160, 2190, 1335, 255, kSysBorder, 0x00C00000, kSans825B));
    c.push_back(control(K::List, "ListSel", "", 8160, 2400, 1335, 4350, 0x0080FFFF, kRed, kSans825B));
    c.back().accessibleName = "Selected calls";
    c.back().accessibleDescription = "The calls of the log that begin with the input";
    c.push_back(label("Label11", "List of Calls", 9600, 1920, 1335, 255, kLightGrey, kBlack, kVerdana825B));
    c.push_back(label("loginfo", "", 9600, 2190, 1335, 255, kSysBorder, 0x00C00000, kSans825B));
    c.push_back(control(K::List, "callslist", "", 9600, 2400, 1335, 4350, 0x00C0FFFF, kRed, kSans825B));
    c.back().accessibleName = "List of Calls";
    c.back().accessibleDescription = "The call of every line of the log";

    // The grid: nine arrays of 15, row r at top 2280 + 300 r.
    for (int r = 0; r < kGridRows; ++r) {
        // Rows are 255 high at a pitch of 300, which leaves a gap of 45. Row 14 starts at 6480 and
        // ends at 6735, inside the side panels, which end at 6795 and 6800, and the window height
        // of 6825.
        const int top = 2280 + 300 * r;
        // The first check box and label of a row lie on the left panel column (120 to 1215), the
        // next two on the right one (1320 to 2415). Moving one of them means moving its panel too.
        c.push_back(control(K::CheckBox, indexed("qslsflag", r), model().qslsflag[r].caption, 360, top, 255, 255,
                            0x00FFC0C0, kNoColour, kWindowFont));
        c.push_back(label(indexed("QSLS", r), "", 840, top, 255, 255, kSysTitleText, kNoColour, kArial975B));
        c.push_back(
            control(K::CheckBox, indexed("qslflag", r), "", 1560, top, 255, 255, 0x00C0FFC0, kNoColour, kSans825));
        c.push_back(label(indexed("QSL", r), "", 2040, top, 255, 255, kWhite, kNoColour, kArial975B));
        c.push_back(label(indexed("qsodate", r), "", 2520, top, 1215, 255, kWhite, 0x00800000, kArial9B, true));
        c.push_back(label(indexed("qsotime", r), "", 3840, top, 735, 255, kWhite, 0x00800000, kArial9B, true));
        c.push_back(label(indexed("qsoband", r), "", 4680, top, 1215, 255, kWhite, 0x00800000, kArial9B, true));
        c.push_back(label(indexed("qsomode", r), "", 6000, top, 1215, 255, kWhite, 0x00800000, kArial9B, true));
        c.push_back(label(indexed("qsoindex", r), "", 7320, top, 735, 255, 0x00C0FFFF, kNoColour, kArial9, true));
    }

    // Panels behind everything.
    c.push_back(panel("Shape2[5]", 120, 1560, 1095, 255, 0x00FFC0C0, 0x00FF8080));
    c.push_back(panel("Shape2[4]", 120, 1860, 1095, 4940, 0x00FFC0C0, 0x00FF8080));
    c.push_back(panel("Shape2[3]", 1320, 1560, 1095, 255, 0x00C0FFA0, 0x0000A000));
    c.push_back(panel("Shape2[0]", 1320, 1860, 1095, 4935, 0x00C0FFA0, 0x0000C000));
    c.push_back(panel("Shape2[1]", 2520, 1560, 5535, 255, kLightGrey, kNoColour));
    c.push_back(panel("Shape2[2]", 8160, 1560, 2775, 255, kLightGrey, kNoColour));

    // Each name must match a control above exactly, because buildControls looks it up by that
    // string.
    auto& t = w.tabOrder;
    t.push_back("inputfield");
    // The qslflag column is visited in two runs, rows 0 to 9 here and 10 to 14 after the buttons
    // and lists. The bounds are written out, so a change of kGridRows must be carried into these
    // loops by hand.
    for (int r = 0; r <= 9; ++r) t.push_back(indexed("qslflag", r));
    for (const char* n : {"SaveButton", "ClearButton", "callslist", "SelOpen", "ListSel", "AutoSelOn"}) t.push_back(n);
    for (int r = 10; r <= 14; ++r) t.push_back(indexed("qslflag", r));
    t.push_back("ListOfLogfiles");  // visited only while it is shown
    for (int r = 0; r <= 14; ++r) t.push_back(indexed("qslsflag", r));
    return w;
}

WindowDesign makeAutorInfo() {
    WindowDesign w;
    w.name = "AutorInfo";
    w.caption = "Pelmar" + std::string(11, ' ') + "Identification";
    w.width = 4875;
    w.height = 2730;
    w.back = kSysTitleText;
    auto& c = w.controls;
    ControlDesign shape = panel("Shape1", 1200, 240, 2295, 855, kYellow, kBlack);
    // The table receives a copy, so the flag must be set before push_back.
    shape.rounded = true;
    c.push_back(shape);
    // Transparent, so the yellow panel behind it, from 240 to 1095, shows around the letters.
    c.push_back(label("Label1[1]", "Pelmar", 1200, 360, 2295, 495, kNoColour, kBlue, {"Verdana", 20.25, true}));
    // Captions are read as UTF-8, so the dash needs UTF-8 as the compiler's execution character
    // set.
    c.push_back(label("Label1[0]", "Pelmar \u2014 QSL keeper for MixW2 logs", 120, 1320, 4455, 375, kSysTitleText, kRed,
                      {"Arial", 11.25, true}));
    c.push_back(label("Label2", "Problems? Use the project's issue tracker", 120, 1680, 4455, 255, kSysTitleText,
                      kNoColour, kArial975B));
    c.push_back(label("Label3", "Pelmar is a stand alone tool for comfortable", 120, 2160, 4455, 375, kSysTitleText,
                      kNoColour, kArial9B));
    // 60 twips wider than the inner area; the excess is cut off.
    c.push_back(label("Label4", "registring of sent and received QSL in the log of MixW2. ", 0, 2400, 4935, 375,
                      kSysTitleText, kNoColour, kArial9B));
    return w;
}

WindowDesign makeLimits() {
    WindowDesign w;
    w.name = "Limits";
    w.caption = "Pelmar" + std::string(7, ' ') + "Liability";
    w.width = 3735;
    w.height = 2790;
    w.back = kRed;
    auto& c = w.controls;
    ControlDesign shape = panel("Shape1", 720, 240, 2295, 855, kWhite, kBlack);
    shape.rounded = true;
    c.push_back(shape);
    c.push_back(label("Label1", "Pelmar", 720, 240, 2295, 495, kNoColour, kBlue, {"Verdana", 20.25, true}));
    c.push_back(label("Label5", "MixW2 QSL keeper", 720, 720, 2295, 255, kNoColour, kBlue, kVerdana975B));
    const char* lines[6] = {"The author of Pelmar gives no guarantee", "for a flawless function of the product. It",
                            "denies each liability for errors and",    "damages, that emerge through the use",
                            "of the software. The user takes the ",    "responsibility without reservation."};
    // Six lines 255 high at a pitch of 240: they overlap by 15 twips and read as one block.
    for (int i = 0; i < 6; ++i) {
        // The tops run from 1200 to 2400 and the last line ends at 2655, within the height of
        // 2790. The labels are opaque and a later one lies in front, so each covers the lowest 15
        // twips of the one before it.
        c.push_back(label(indexed("Label2", i), lines[i], 120, 1200 + 240 * i, 3500, 255, kSysTitleText, kRed,
                          {"Verdana", 6.75, true}));
    }
    return w;
}

WindowDesign makeBackupFiles() {
    WindowDesign w;
    w.name = "BackupFiles";
    w.caption = "Pelmar Backup Logfiles";
    w.width = 3615;
    w.height = 2355;
    auto& c = w.controls;
    ControlDesign heading = label("Label1", " Name" + std::string(24, ' ') + "Date" + std::string(9, ' ') + "Time ", 0,
                                  0, 3650, 255, kYellow, kBlack, kArial825B, true);
    // Runs of spaces in the caption place the words Date and Time over their columns. Centring
    // would shift all three headings with the width of the text.
    heading.leftAligned = true;
    c.push_back(heading);
    // 120 twips wider than the inner area: the right part, where the scroll bar runs, is cut off.
    c.push_back(control(K::List, "BackupDir", "", 0, 240, 3735, 2115, kYellow, kRed, kArial9B));
    c.back().accessibleName = "Backup files";
    c.back().accessibleDescription = "Each name holds the log's name, the date and the time of the backup";
    w.tabOrder = {"BackupDir"};
    return w;
}

// The tree is stored flat: each entry names its parent, and an empty parent puts it on the menu
// bar. A parent must match an entry's name exactly.
std::vector<MenuDesign> makeMenu() {
    std::vector<MenuDesign> m = {
        {"FileExit", "File", ""},
        {"Exit", "Exit", "FileExit"},
        {"Data", "Data", ""},
        {"ShowBackup", "Show Backup Logfiles", "Data"},
        {"DelBakFiles", model().DelBakFiles.caption, "Data"},
        {"UndoLastSave", model().UndoLastSave.caption, "Data"},
        {"SelLogFile", model().SelLogFile.caption, ""},
        {"dummy", std::string(97, ' '), ""},
        {"SelBand", "Select Band", ""},
    };
    // SelBand is the last entry of the list above, so its items follow it directly. A new menu
    // must not be put between them, or the header's promise about the order no longer holds.
    for (int i = 0; i < kBandItems; ++i) m.push_back({indexed("band", i), model().band[i].caption, "SelBand"});
    m.push_back({"SelMode", "Select Mode", ""});
    for (int i = 0; i < kModeItems; ++i) m.push_back({indexed("mode", i), model().mode[i].caption, "SelMode"});
    m.push_back({"Application", "Help", ""});
    m.push_back({"Appl_Ident", "About", "Application"});
    m.push_back({"Remark", "Liability", "Application"});
    return m;
}

}  // namespace

// The table is const and lives until the program shuts down, so callers may keep references and
// pointers into it. The same goes for the other accessors.
const WindowDesign& mainWindowDesign() {
    static const WindowDesign design = makeMain();
    return design;
}

const WindowDesign& autorInfoDesign() {
    static const WindowDesign design = makeAutorInfo();
    return design;
}

const WindowDesign& limitsDesign() {
    static const WindowDesign design = makeLimits();
    return design;
}

const WindowDesign& backupFilesDesign() {
    static const WindowDesign design = makeBackupFiles();
    return design;
}

const std::vector<MenuDesign>& mainMenuDesign() {
    static const std::vector<MenuDesign> design = makeMenu();
    return design;
}

int stackingLayer(ControlKind kind) {
    switch (kind) {
        case ControlKind::Panel: return 0;
        case ControlKind::Label:
        case ControlKind::Line: return 1;
        // Text boxes, check boxes, buttons and lists share this layer. A new kind without a case
        // of its own also lands here, in front of everything else.
        default: return 2;
    }
}

// The cast also fails for a plain QCoreApplication, which has no screens, and the result is then
// 96 as well. The vertical density serves both directions, so widths and heights keep their
// proportions.
double pixelsPerInch() {
    // Without a screen (before the application exists) the design's own 96 dpi.
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Reads the density anew on each call, so values computed before and after a change of the
// screen's density do not fit together.
int pixels(int twips) { return pixels(twips, pixelsPerInch()); }

// Rounds to the nearest pixel: 255 twips are 17 pixels at 96 dpi, and 21.25, so 21, at 120 dpi.
// Each value is rounded on its own, so the sum of two results can differ by a pixel from the
// result for their sum.
int pixels(int twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }

}  // namespace pelmar::ui
