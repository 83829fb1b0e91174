/*
 * Compares the built windows with two sources: the design table they are made from, and places,
 * captions, colours and fonts written out here by hand. expectBuiltAsDesigned walks a
 * WindowDesign, converts its twips and colour values with px and expectedColour, and checks the
 * widget found for each name. expectLooks does the same from lists of Look, then goes back from
 * the widgets to the list to catch controls that it omits. Both helpers receive the lookup as a
 * function, so they serve the main window and the secondary ones alike. The secondary windows are
 * opened through their menu items before their pointers are read. Further tests cover scaling with
 * the font density, the window frame and the Tab order.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "UiSupport.h"
#include "ui/DesignLabel.h"
#include "ui/DesignWindow.h"
#include "ui/PanelWidget.h"

namespace pelmar {
namespace {

using testing::UiHarness;
using ui::ControlDesign;
using ui::ControlKind;
using ui::WindowDesign;

// Twips at the screen's logical density, as the fonts' points are drawn.
int px(int twips) {
    // An inch has 1440 twips, so 1575 twips at 96 dpi are 1575 * 96 / 1440 = 105 pixels.
    // std::lround takes halves away from zero: at 144 dpi the same width is 157.5 and becomes 158.
    return static_cast<int>(std::lround(twips * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 1440.0));
}

// The colour a design value names, in the standard scheme of the application's palette.
QColor expectedColour(Colour c) {
    // The values that start with 0x80 stand for system colours and are matched first; the last
    // line reads the remaining ones as plain colours.
    const QPalette p = QApplication::palette();
    if (c == 0x80000008) return p.color(QPalette::WindowText);
    if (c == 0x80000009 || c == 0x8000000E) return QColor(255, 255, 255);
    if (c == 0x8000000A) return p.color(QPalette::Button);
    // Red is in the lowest byte and blue in the third: 0xC0FFFF gives red 255, green 255, blue
    // 192. The top byte is ignored here, so a system colour needs a branch of its own above.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A control without a text colour of its own is expected to use the palette's window text, so
// kNoColour has to be caught before expectedColour would split it into bytes.
QColor textOr(Colour c) {
    return c == ui::kNoColour ? QApplication::palette().color(QPalette::WindowText) : expectedColour(c);
}

QRect expectedRect(const ControlDesign& c) {
    // A line is two pixels wide and starts one pixel left of its designed place. Its height is the
    // distance between the two rounded ends, not the rounded height: at 96 dpi a top of 700 and a
    // height of 310 twips give 67 - 47 = 20 pixels, where 310 alone would round to 21.
    if (c.kind == ControlKind::Line) return QRect(px(c.left) - 1, px(c.top), 2, px(c.top + c.height) - px(c.top));
    return QRect(px(c.left), px(c.top), px(c.width), px(c.height));
}

// An empty family in the control's design means that the window's font applies, with its size and
// weight too. If the window names none either, there is nothing to compare. The family compared is
// the one the widget asks for, not the one the platform finds for it.
void expectFont(const QWidget* w, const ui::FontDesign& design, const ui::FontDesign& windowFont) {
    const ui::FontDesign& f = design.family.empty() ? windowFont : design;
    if (f.family.empty()) return;
    EXPECT_EQ(w->font().families().value(0).toStdString(), f.family);
    EXPECT_DOUBLE_EQ(w->font().pointSizeF(), f.points);
    EXPECT_EQ(w->font().bold(), f.bold);
}

// Every control of a design against the widget built for it.
// `tooltips` gives the tooltips that the window sets in place of the design's.
void expectBuiltAsDesigned(const WindowDesign& design, QWidget* inner, const std::function<QWidget*(QString)>& find,
                           const std::map<std::string, QString>& tooltips = {}) {
    // The size of the inner area is checked first, as the places of the controls below are
    // relative to it.
    EXPECT_EQ(inner->size(), QSize(px(design.width), px(design.height)));
    if (design.back != ui::kNoColour) {
        EXPECT_EQ(inner->palette().color(QPalette::Window), expectedColour(design.back));
    }
    // A failed ASSERT leaves this helper at once, so after a missing widget or one of the wrong
    // class the remaining controls and the stacking order are not checked. The trace names the
    // control concerned.
    for (const ControlDesign& c : design.controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = find(QString::fromStdString(c.name));
        ASSERT_NE(w, nullptr);
        // geometry() is relative to the parent, so the rectangle below means the designed place
        // only if the parent is the inner area itself.
        EXPECT_EQ(w->parentWidget(), inner);
        EXPECT_EQ(w->geometry(), expectedRect(c));
        // isVisibleTo asks whether the control would show if the inner area did. isVisible would
        // be false for each control of a window that has not been shown yet, as in the main
        // window's test.
        EXPECT_EQ(w->isVisibleTo(inner), c.visible);
        // An entry in the map replaces the design's tooltip for that control; the others must
        // still have the design's own.
        EXPECT_EQ(w->toolTip(), tooltips.contains(c.name) ? tooltips.at(c.name) : QString::fromStdString(c.tooltip));
        expectFont(w, c.font, design.font);
        const QString caption = QString::fromStdString(c.caption);
        const QPalette& p = w->palette();
        switch (c.kind) {
            case ControlKind::Panel:
            case ControlKind::Line: {
                auto* panel = qobject_cast<ui::PanelWidget*>(w);
                ASSERT_NE(panel, nullptr);
                // Lines and panels are both PanelWidgets, but a line's colour is in the design's
                // border field, and the widget paints it as its fill.
                const Colour fill = c.kind == ControlKind::Line ? c.border : c.back;
                EXPECT_EQ(panel->fill(), expectedColour(fill));
                if (c.kind == ControlKind::Panel) {
                    // A panel designed without a border must report an invalid QColor, which
                    // differs from black. For a line the border is not compared, since its border
                    // field has already served as the fill.
                    EXPECT_EQ(panel->border(), c.border == ui::kNoColour ? QColor() : expectedColour(c.border));
                }
                EXPECT_EQ(panel->rounded(), c.rounded);
                break;
            }
            case ControlKind::Label: {
                auto* label = qobject_cast<ui::DesignLabel*>(w);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), caption);
                // As plain text a caption is shown character by character; with automatic
                // detection Qt could take one that looks like markup for rich text.
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                // The mask drops the vertical alignment bits, which the design does not state.
                EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask,
                          c.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter);
                EXPECT_EQ(label->singleBorder(), c.singleBorder);
                // A label without a background colour lets what lies behind it show through, so it
                // must not fill itself. Its palette's Window colour then has no effect and is not
                // compared.
                const bool transparent = c.back == ui::kNoColour;
                EXPECT_EQ(label->autoFillBackground(), !transparent);
                if (!transparent) {
                    EXPECT_EQ(p.color(QPalette::Window), expectedColour(c.back));
                }
                EXPECT_EQ(p.color(QPalette::WindowText), textOr(c.text));
                break;
            }
            case ControlKind::TextBox: {
                auto* edit = qobject_cast<QLineEdit*>(w);
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->text(), caption);
                EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
                // QLineEdit stops at 32767 characters by default, so this holds only if the limit
                // was raised on purpose.
                EXPECT_GE(edit->maxLength(), 1 << 30);
                EXPECT_EQ(p.color(QPalette::Base), expectedColour(c.back));
                EXPECT_EQ(p.color(QPalette::Text), expectedColour(c.text));
                break;
            }
            case ControlKind::CheckBox: {
                auto* box = qobject_cast<QCheckBox*>(w);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->text(), caption);
                EXPECT_FALSE(box->isChecked());
                // The Window colour checked next is painted behind the box only when the widget
                // fills its background.
                EXPECT_TRUE(box->autoFillBackground());
                EXPECT_EQ(p.color(QPalette::Window), expectedColour(c.back));
                EXPECT_EQ(p.color(QPalette::WindowText), textOr(c.text));
                break;
            }
            case ControlKind::Button: {
                auto* button = qobject_cast<QPushButton*>(w);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), caption);
                EXPECT_EQ(p.color(QPalette::Button), expectedColour(c.back));
                break;
            }
            case ControlKind::List: {
                auto* list = qobject_cast<QListView*>(w);
                ASSERT_NE(list, nullptr);
                // A million calls: one row height for all, rows drawn from the model, no widget per row.
                EXPECT_TRUE(list->uniformItemSizes());
                EXPECT_EQ(p.color(QPalette::Base), expectedColour(c.back));
                EXPECT_EQ(p.color(QPalette::Text), expectedColour(c.text));
                break;
            }
        }
    }
    // Lists, the input box, check boxes and buttons in front of labels and lines; labels in
    // front of panels. A later sibling lies in front.
    const QObjectList children = inner->children();
    // Each ordered pair of controls is compared through its place among the children of the inner
    // area. The lookups cannot give -1 here, because the loop above has already asserted that each
    // widget exists and checked that its parent is this area.
    for (const ControlDesign& back : design.controls) {
        for (const ControlDesign& front : design.controls) {
            // Controls of the same layer may come in either order; only a strictly higher layer
            // must come later.
            if (ui::stackingLayer(front.kind) <= ui::stackingLayer(back.kind)) continue;
            const auto b = children.indexOf(find(QString::fromStdString(back.name)));
            const auto f = children.indexOf(find(QString::fromStdString(front.name)));
            EXPECT_LT(b, f) << back.name << " lies in front of " << front.name;
        }
    }
}

TEST(Design, MainWindowControlsAsDesigned) {
    UiHarness h(testing::kThreeQsoLog, "", false);  // the design state: no start-up yet
    // The "Log File" heading shows the folder in use.
    expectBuiltAsDesigned(ui::mainWindowDesign(), h.window->innerArea(), [&](const QString& n) { return h.control(n); },
                          {{"Label19", QString::fromStdString(h.folder.path().string())}});
    // This is the short title of the design state, with its trailing blank. MainWindowFrame checks
    // the longer one, with version and user, on a harness that has started up.
    EXPECT_EQ(h.window->windowTitle(), "Pelmar  Add-On for MixW ");
}

TEST(Design, SecondaryWindowsAsDesigned) {
    UiHarness h(testing::kThreeQsoLog);
    // The menu items open the windows. They are triggered before the table below is filled,
    // because its initialiser calls the accessors at once and keeps the pointers they return.
    for (const char* item : {"Appl_Ident", "Remark", "ShowBackup"}) h.window->menuItem(item)->trigger();
    const std::vector<std::pair<const WindowDesign*, ui::DesignWindow*>> windows = {
        {&ui::autorInfoDesign(), h.window->autorInfo()},
        {&ui::limitsDesign(), h.window->limits()},
        {&ui::backupFilesDesign(), h.window->backupFiles()},
    };
    for (const auto& [design, window] : windows) {
        SCOPED_TRACE(design->name);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle().toStdString(), design->caption);
        // The lambda captures the window by a copy of its own, since a structured binding cannot
        // be captured directly before C++20.
        expectBuiltAsDesigned(*design, window->innerArea(),
                              [window = window](const QString& n) { return window->control(n); });
    }
}

// A larger font setting (a higher logical density with Qt's own scaling off) makes every
// control larger by as much as its text, so that no caption clips; at 96 dpi the drawings'
// pixels. The suite runs once more at 144 dpi for this.
TEST(Design, GeometryFollowsTheFontDensity) {
    // ui::pixels takes the density as an argument, so these cases hold whatever screen the suite
    // runs on; only the part after the loop uses the real one.
    struct Case {
        const char* name;
        int twips;
        double dpi;
        int pixels;
    };
    // Worked out by twips * dpi / 1440: 300 * 120 / 1440 = 25 and 11025 * 192 / 1440 = 1470. The
    // case of 1575 at 144 dpi falls on 157.5 and fixes the rounding of halves upwards.
    const Case cases[] = {
        {"inputWidthAt96", 1575, 96, 105},     {"inputWidthAt144", 1575, 144, 158}, {"rowPitchAt120", 300, 120, 25},
        {"innerWidthAt192", 11025, 192, 1470}, {"nothingIsNothing", 0, 144, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::pixels(c.twips, c.dpi), c.pixels);
    }
    UiHarness h(testing::kThreeQsoLog, "", false);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    EXPECT_EQ(h.window->innerArea()->size(), QSize(ui::pixels(11025, dpi), ui::pixels(6825, dpi)));
    // The input box's font in pixels grows with the density, and so does the box.
    const QWidget* input = h.input();
    // A point is 1/72 inch, so a 12 point font is 12 * 96 / 72 = 16 pixels at 96 dpi and 24 at
    // 144. The box must be at least that high at either density.
    const double fontPixels = input->font().pointSizeF() * dpi / 72.0;
    EXPECT_GE(input->height(), fontPixels);
}

// The design table itself against the drawings, in pixels: a slip in the table fails here.
TEST(Design, TableHoldsTheDrawnPlaces) {
    // The rectangles below are pixels at 96 dpi, where 15 twips make one pixel. At another density
    // the widgets are rightly larger, so the test is skipped there; the other tests scale their
    // expectations.
    if (QGuiApplication::primaryScreen()->logicalDotsPerInchY() != 96) GTEST_SKIP() << "drawn at 96 dpi";
    struct Case {
        const char* name;
        QRect rect;
    };
    // Each rectangle is left, top, width, height within the inner area. From the grid arrays
    // single rows are picked, among them the last one, 14, so that a wrong row pitch shows:
    // qsotime[1] is at 172 and qsoband[2] at 192, 20 pixels apart.
    const std::vector<Case> cases = {
        {"Shape1", {0, 0, 737, 97}},          {"inputfield", {168, 24, 105, 25}}, {"ListOfLogfiles", {16, 0, 105, 56}},
        {"DispFilename", {16, 24, 105, 25}},  {"stncall", {296, 24, 137, 25}},    {"userinfo", {472, 26, 137, 20}},
        {"DispConf", {616, 26, 89, 20}},      {"SelOpen", {296, 56, 169, 17}},    {"SaveButton", {48, 72, 73, 17}},
        {"BandDisplay", {472, 69, 73, 19}},   {"Line2", {539, 47, 2, 21}},        {"Line1", {554, 47, 2, 21}},
        {"Label18", {544, 104, 185, 17}},     {"callslist", {640, 160, 89, 290}}, {"ListSel", {544, 160, 89, 290}},
        {"anz", {544, 146, 89, 17}},          {"qslsflag[0]", {24, 152, 17, 17}}, {"QSLS[7]", {56, 292, 17, 17}},
        {"qslflag[14]", {104, 432, 17, 17}},  {"QSL[14]", {136, 432, 17, 17}},    {"qsodate[14]", {168, 432, 81, 17}},
        {"qsotime[1]", {256, 172, 49, 17}},   {"qsoband[2]", {312, 192, 81, 17}}, {"qsomode[3]", {400, 212, 81, 17}},
        {"qsoindex[14]", {488, 432, 49, 17}}, {"Shape2[4]", {8, 124, 73, 329}},   {"Shape2[0]", {88, 124, 73, 329}},
        {"Shape2[2]", {544, 104, 185, 17}},
    };
    UiHarness h(testing::kThreeQsoLog, "", false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(h.control(c.name), nullptr);
        EXPECT_EQ(h.control(c.name)->geometry(), c.rect);
    }
    // Row 14 ends 90 twips (6 pixels) above the bottom of the inner area.
    EXPECT_EQ(h.window->innerArea()->height() - h.control("qsoindex[14]")->geometry().bottom() - 1, 6);
}

// The colours of the drawings' legend, red, green, blue.
const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kRed(255, 0, 0), kDarkRed(192, 0, 0), kYellow(255, 255, 0),
    kLightYellow(255, 255, 192), kPaleYellow(255, 255, 128), kBrightGreen(0, 255, 0), kLightGreen(192, 255, 192),
    kMintGreen(160, 255, 192), kGreen(0, 192, 0), kMidGreen(0, 160, 0), kDarkGreen(0, 128, 0),
    kLightCyan(192, 255, 255), kLightBlue(192, 192, 255), kMidBlue(128, 128, 255), kNavy(0, 0, 128),
    kDarkBlue(0, 0, 192), kLightGrey(224, 224, 224), kSilverGrey(192, 192, 192), kBlue(0, 0, 255);
// A default QColor is invalid and unequal to any valid colour, black included. In a Look it
// therefore demands transparency or a missing border, whereas an unset optional demands nothing.
const QColor kNone;  // transparent, or no border

// The system colours, in the standard scheme that the application's palette stands for.
QColor windowText() { return QApplication::palette().color(QPalette::WindowText); }
// Fixed to white, whatever the palette says. Those that do depend on the palette are functions so
// that it is read when a test calls them, after the application exists, and not while the
// constants of this file are initialised.
QColor titleText() { return kWhite; }
QColor highlightedText() { return kWhite; }
// The same palette role that expectedColour gives for 0x8000000A.
QColor windowBorder() { return QApplication::palette().color(QPalette::Button); }
QColor defaultText() { return windowText(); }

// A control as drawn. Unset: the drawing leaves it open (an author-credit line, a panel's
// default border, a text colour a control does not have).
struct Look {
    // The object name by which the widget is looked up; array members carry their index, as in
    // "QSL[14]".
    std::string name;
    // An empty string demands an empty caption; unset means that the caption is not compared.
    std::optional<std::string> caption;
    std::optional<QColor> back;  // a panel's or a line's fill
    std::optional<QColor> text;  // a panel's border
    std::optional<ui::FontDesign> font;
    // Not optional: an empty string demands that the control has no tooltip.
    std::string tooltip;
};

// Fonts that several controls share. Their families need not be installed, as expectLooks compares
// what the widget asks for and not the font found for it.
const ui::FontDesign kVerdana975B{"Verdana", 9.75, true}, kVerdana9B{"Verdana", 9, true},
    kVerdana825B{"Verdana", 8.25, true}, kArial12B{"Arial", 12, true}, kArial975B{"Arial", 9.75, true},
    kArial975{"Arial", 9.75, false}, kArial9B{"Arial", 9, true}, kArial9{"Arial", 9, false},
    kArial825B{"Arial", 8.25, true}, kSans825B{"MS Sans Serif", 8.25, true}, kSans825{"MS Sans Serif", 8.25, false};
const std::string kInputTip = " Input callsign of station QSL rcvd ";
const std::string kNewTip = "Flag setting for new QSL received";

std::vector<Look> mainWindowLooks() {
    // A short name for "not compared", which keeps the rows of the table readable.
    const std::nullopt_t open = std::nullopt;
    std::vector<Look> looks = {
        {"Shape1", open, kLightGrey, kLightGrey, open, ""},
        {"Label19", "Log File", kNone, kBlack, kVerdana975B, kInputTip},
        {"DispFilename", "", kYellow, kRed, kArial12B, ""},
        {"ListOfLogfiles", open, kLightYellow, kRed, kSans825B, "List sorted by name"},
        {"Label8", "Data Input", kNone, kBlack, kVerdana975B, kInputTip},
        {"inputfield", "", kLightGreen, kRed, kArial12B, ""},
        {"Label1", "Call", kNone, kBlack, kVerdana975B, ""},
        {"stncall", "", kYellow, kRed, kArial12B, ""},
        {"Label2", "Info", kNone, kBlack, kVerdana975B, ""},
        {"userinfo", "", kYellow, kBlack, kArial825B, ""},
        {"DispConf", "", kYellow, kBlack, kArial825B, ""},
        {"SelOpen", "open NO QSL rcvd only", kLightGrey, windowText(), kArial825B, ""},
        {"AutoSelOn", "Autoselect", kLightGrey, windowText(), kArial825B, ""},
        {"SaveButton", "Save Data", kBrightGreen, open, kSans825, ""},
        {"ClearButton", "Clear Screen", kLightCyan, open, kSans825, ""},
        {"Label15", "Band", kNone, kBlack, kArial825B, ""},
        {"BandDisplay", "band", kRed, highlightedText(), kArial9B, ""},
        {"Label13", "Mode", kNone, kBlack, kArial825B, ""},
        {"ModDisplay", "mode", kRed, highlightedText(), kArial9B, ""},
        {"Line2", open, kRed, open, open, ""},
        {"Line1", open, kRed, open, open, ""},
        {"Label3[1]", "QSL sent", kNone, kNavy, kVerdana9B, ""},
        {"Label3[0]", "QSL rcvd", kNone, kDarkGreen, kVerdana9B, ""},
        {"Label20", "new", kYellow, kBlack, kArial825B, kNewTip},
        {"Label10", "new", kYellow, kBlack, kArial825B, kNewTip},
        {"Label17", "Log Data", kNone, kBlack, kVerdana9B, ""},
        {"Label4", "Date", kLightGrey, kBlack, kVerdana825B, ""},
        {"Label5", "Time", kLightGrey, kBlack, kVerdana825B, ""},
        {"Label9", "QRG [kHz]", kLightGrey, kBlack, kVerdana825B, ""},
        {"Label6", "Mode", kLightGrey, kBlack, kVerdana825B, ""},
        {"Label7", "Line #", kLightGrey, kBlack, kVerdana825B, ""},
        {"Label18", "MixW2.log", kNone, kDarkRed, kVerdana9B, ""},
        {"Label12", "Selected", kLightGrey, kBlack, kVerdana825B, ""},
        {"anz", "", windowBorder(), kDarkBlue, kSans825B, ""},
        {"ListSel", open, kPaleYellow, kRed, kSans825B, ""},
        {"Label11", "List of Calls", kLightGrey, kBlack, kVerdana825B, ""},
        {"loginfo", "", windowBorder(), kDarkBlue, kSans825B, ""},
        {"callslist", open, kLightYellow, kRed, kSans825B, ""},
        {"Shape2[5]", open, kLightBlue, kMidBlue, open, ""},
        {"Shape2[4]", open, kLightBlue, kMidBlue, open, ""},
        {"Shape2[3]", open, kMintGreen, kMidGreen, open, ""},
        {"Shape2[0]", open, kMintGreen, kGreen, open, ""},
        {"Shape2[1]", open, kLightGrey, kNone, open, ""},
        {"Shape2[2]", open, kLightGrey, kNone, open, ""},
    };
    // Within a grid array only the top differs.
    for (int r = 0; r < 15; ++r) {
        // Builds the name of an array member in this row: at("QSL") in the last row is "QSL[14]".
        auto at = [r](const char* array) { return std::string(array) + "[" + std::to_string(r) + "]"; };
        // Nine controls a row, 15 rows, so 135 entries are added. A new array in the grid needs a
        // line here, or expectLooks reports its 15 controls as not drawn.
        const std::vector<Look> row = {
            {at("qslsflag"), "Check1", kLightBlue, open, kArial975, ""},  // the window's font
            {at("QSLS"), "", titleText(), defaultText(), kArial975B, ""},
            {at("qslflag"), "", kLightGreen, open, kSans825, ""},
            {at("QSL"), "", kWhite, defaultText(), kArial975B, ""},
            {at("qsodate"), "", kWhite, kNavy, kArial9B, ""},
            {at("qsotime"), "", kWhite, kNavy, kArial9B, ""},
            {at("qsoband"), "", kWhite, kNavy, kArial9B, ""},
            {at("qsomode"), "", kWhite, kNavy, kArial9B, ""},
            {at("qsoindex"), "", kLightYellow, defaultText(), kArial9, ""},
        };
        looks.insert(looks.end(), row.begin(), row.end());
    }
    return looks;
}

std::vector<Look> autorInfoLooks() {
    const std::nullopt_t open = std::nullopt;
    // Label1[0] and Label2 have open captions, so their fonts and colours are checked but not
    // their words. The blank at the end of Label4's caption is part of the comparison.
    return {
        {"Shape1", open, kYellow, open, open, ""},
        {"Label1[1]", "Pelmar", kNone, kBlue, ui::FontDesign{"Verdana", 20.25, true}, ""},
        {"Label1[0]", open, titleText(), kRed, ui::FontDesign{"Arial", 11.25, true}, ""},
        {"Label2", open, titleText(), defaultText(), kArial975B, ""},
        {"Label3", "Pelmar is a stand alone tool for comfortable", titleText(), defaultText(), kArial9B, ""},
        {"Label4", "registring of sent and received QSL in the log of MixW2. ", titleText(), defaultText(), kArial9B,
         ""},
    };
}

std::vector<Look> limitsLooks() {
    const std::nullopt_t open = std::nullopt;
    std::vector<Look> looks = {
        {"Shape1", open, kWhite, open, open, ""},
        {"Label1", "Pelmar", kNone, kBlue, ui::FontDesign{"Verdana", 20.25, true}, ""},
        {"Label5", open, kNone, kBlue, kVerdana975B, ""},
    };
    // One string for each label from Label2[0] to Label2[5], read across and then down. Their
    // order is the order of the labels, and the blank that ends the fifth must stay for the
    // comparison to hold.
    const char* lines[] = {"The author of Pelmar gives no guarantee", "for a flawless function of the product. It",
                           "denies each liability for errors and",    "damages, that emerge through the use",
                           "of the software. The user takes the ",    "responsibility without reservation."};
    for (int i = 0; i < 6; ++i) {
        looks.push_back({"Label2[" + std::to_string(i) + "]", lines[i], titleText(), kRed,
                         ui::FontDesign{"Verdana", 6.75, true}, ""});
    }
    return looks;
}

std::vector<Look> backupFilesLooks() {
    // The heading is a single label whose columns are set apart by blanks. The counts 24 and 9 are
    // spelled out because the comparison is exact and such runs are hard to count in a literal.
    return {
        {"Label1", " Name" + std::string(24, ' ') + "Date" + std::string(9, ' ') + "Time ", kYellow, kBlack, kArial825B,
         ""},
        {"BackupDir", std::nullopt, kYellow, kRed, kArial9B, ""},
    };
}

// The caption a control shows and its two colours, as the widget holds them.
std::optional<std::string> captionOf(QWidget* w) {
    // Check boxes and push buttons are both covered by QAbstractButton. Panels and lists give no
    // value, which differs even from an empty caption, so a Look that expects a caption on one of
    // them fails.
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    return std::nullopt;
}

std::pair<QColor, QColor> coloursOf(QWidget* w) {
    const QPalette& p = w->palette();
    // For a panel the second colour is its border, in line with the text field of Look.
    if (auto* panel = qobject_cast<ui::PanelWidget*>(w)) return {panel->fill(), panel->border()};
    if (qobject_cast<QLabel*>(w)) {
        // The palette holds a Window colour even for a label that does not paint it, so
        // transparency is read from autoFillBackground.
        return {w->autoFillBackground() ? p.color(QPalette::Window) : kNone, p.color(QPalette::WindowText)};
    }
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QListView*>(w)) {
        return {p.color(QPalette::Base), p.color(QPalette::Text)};
    }
    if (qobject_cast<QCheckBox*>(w)) return {p.color(QPalette::Window), p.color(QPalette::WindowText)};
    // The text colour of a push button is not reported; the Looks of the buttons leave it open, so
    // the placeholder is not compared.
    if (qobject_cast<QPushButton*>(w)) return {p.color(QPalette::Button), kNone};
    // The failure is recorded without ending the test, and the two invalid colours returned then
    // go on into the caller's comparisons.
    ADD_FAILURE() << "a control of an unknown kind";
    return {};
}

void expectLooks(QWidget* inner, const std::vector<Look>& looks, const std::function<QWidget*(QString)>& find) {
    std::set<std::string> named;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        // Collected for the reverse check at the end, which finds controls that the window has and
        // the list lacks.
        named.insert(look.name);
        QWidget* w = find(QString::fromStdString(look.name));
        ASSERT_NE(w, nullptr);
        if (look.caption) {
            EXPECT_EQ(captionOf(w), look.caption);
        }
        const auto [back, text] = coloursOf(w);
        if (look.back) {
            EXPECT_EQ(back, *look.back);
        }
        if (look.text) {
            EXPECT_EQ(text, *look.text);
        }
        if (look.font) {
            EXPECT_EQ(w->font().families().value(0).toStdString(), look.font->family);
            EXPECT_DOUBLE_EQ(w->font().pointSizeF(), look.font->points);
            EXPECT_EQ(w->font().bold(), look.font->bold);
        }
        EXPECT_EQ(w->toolTip().toStdString(), look.tooltip);
    }
    // Every control of the window is drawn above.
    for (const QObject* child : inner->children()) {
        // The children may include objects that are not widgets, such as layouts, and widgets
        // without a name. Neither can be matched with a drawing, so both are passed over.
        const std::string name = child->objectName().toStdString();
        if (child->isWidgetType() && !name.empty()) {
            EXPECT_TRUE(named.count(name)) << name << " is not drawn";
        }
    }
}

// Captions, colours, fonts and tooltips as the drawings give them, written out here rather
// than read from the design table the windows are built from: a slip in the table fails here.
TEST(Design, LooksAsDrawn) {
    UiHarness h(testing::kThreeQsoLog, "", false);  // the design state: no start-up yet
    QWidget* inner = h.window->innerArea();
    EXPECT_EQ(inner->palette().color(QPalette::Window), kSilverGrey);
    // Arial 9.75, not bold, is the window's own font. Controls without a font of their own take
    // it, as the qslsflag boxes of the grid do.
    EXPECT_EQ(inner->font().families().value(0), "Arial");
    EXPECT_DOUBLE_EQ(inner->font().pointSizeF(), 9.75);
    EXPECT_FALSE(inner->font().bold());
    std::vector<Look> looks = mainWindowLooks();
    // The "Log File" heading shows the folder in use in place of the drawing's tooltip.
    for (Look& look : looks) {
        // Only this test's copy of the list is changed. The folder belongs to the harness, so its
        // path is not known when the list is written.
        if (look.name == "Label19") look.tooltip = h.folder.path().string();
    }
    expectLooks(inner, looks, [&](const QString& n) { return h.control(n); });

    // Opened first, since the table below reads the window pointers while it is being built.
    for (const char* item : {"Appl_Ident", "Remark", "ShowBackup"}) h.window->menuItem(item)->trigger();
    struct Window {
        ui::DesignWindow* window;
        std::string title;
        // Unset for the backup window, whose background is then not compared.
        std::optional<QColor> back;
        std::vector<Look> looks;
    };
    // The titles contain runs of blanks, 11 in the first and 7 in the second, which have to match
    // exactly.
    const std::vector<Window> windows = {
        {h.window->autorInfo(), "Pelmar" + std::string(11, ' ') + "Identification", titleText(), autorInfoLooks()},
        {h.window->limits(), "Pelmar" + std::string(7, ' ') + "Liability", kRed, limitsLooks()},
        {h.window->backupFiles(), "Pelmar Backup Logfiles", std::nullopt, backupFilesLooks()},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.title);
        ASSERT_NE(w.window, nullptr);
        EXPECT_EQ(w.window->windowTitle().toStdString(), w.title);
        if (w.back) {
            EXPECT_EQ(w.window->innerArea()->palette().color(QPalette::Window), *w.back);
        }
        expectLooks(w.window->innerArea(), w.looks, [&](const QString& n) { return w.window->control(n); });
    }
}

TEST(Design, MainWindowFrame) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    const Qt::WindowFlags flags = h.window->windowFlags();
    // The window type is a value within several bits and not a single flag: Qt::Tool shares bits
    // with Qt::Popup and Qt::Dialog. It has to be masked out and compared whole.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);  // no task-bar entry
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes leave no room for resizing.
    EXPECT_EQ(h.window->minimumSize(), h.window->maximumSize());               // the user cannot resize it
    EXPECT_EQ(h.window->centralWidget()->size(), QSize(px(11025), px(6825)));  // 735 x 455 at 96 dpi
    // QRect::bottom() is the last row inside the menu bar, so the central widget starts one pixel
    // below it, with neither gap nor overlap.
    EXPECT_EQ(h.window->centralWidget()->geometry().top(), h.window->menuBar()->geometry().bottom() + 1);
    const QRect screen = h.window->screen()->availableGeometry();
    // Centres are whole pixels, so a frame and a screen of which one has an odd width and the
    // other an even one can differ by one when centred.
    EXPECT_LE(std::abs(h.window->frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(h.window->frameGeometry().center().y() - screen.center().y()), 1);
    const std::string thirteen(13, ' ');
    // The parts of the title are set apart by exactly thirteen blanks each.
    EXPECT_EQ(h.window->windowTitle().toStdString(), "Pelmar  Add-On for MixW " + thirteen + "Version 1.70" + thirteen +
                                                         "QSL keeper for MixW2 logs" + thirteen + "User: DL0PEL");
    EXPECT_EQ(QApplication::focusWidget(), h.input());
}

TEST(Design, TabOrder) {
    // The expected round is put together in two pieces, as ListOfLogfiles comes between them when
    // it is shown. The tick boxes for received cards are split: rows 0 to 9 come before the
    // buttons and lists, rows 10 to 14 after them.
    std::vector<std::string> opening = {"inputfield"};
    for (int r = 0; r <= 9; ++r) opening.push_back("qslflag[" + std::to_string(r) + "]");
    for (const char* n : {"SaveButton", "ClearButton", "callslist", "SelOpen", "ListSel", "AutoSelOn"})
        opening.push_back(n);
    for (int r = 10; r <= 14; ++r) opening.push_back("qslflag[" + std::to_string(r) + "]");
    std::vector<std::string> closing;
    for (int r = 0; r <= 14; ++r) closing.push_back("qslsflag[" + std::to_string(r) + "]");

    // Each pass has a harness of its own, so the focus starts afresh in the input box.
    for (bool listShown : {false, true}) {
        SCOPED_TRACE(listShown ? "logFileListShown" : "logFileListHidden");
        UiHarness h(testing::kThreeQsoLog);
        // The model is changed and refreshed before the window is shown, so the list is already in
        // its final state when the first Tab is pressed.
        h.ctx.win.ListOfLogfiles.visible = listShown;
        h.window->refresh();
        h.show();
        std::vector<std::string> want = opening;
        if (listShown) want.push_back("ListOfLogfiles");  // visited only while it is shown
        want.insert(want.end(), closing.begin(), closing.end());
        want.push_back("inputfield");  // and round again
        std::vector<std::string> visited;
        // The focus is noted before each Tab. With the list hidden there are 22 opening stops, 15
        // closing ones and the return to the input box, 38 in all; with it shown there are 39.
        for (std::size_t i = 0; i < want.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            visited.push_back(focus ? focus->objectName().toStdString() : "");
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // Compared as a whole after the round, so that a failure prints both orders and not just
        // the first wrong stop.
        EXPECT_EQ(visited, want);
    }
}

}  // namespace
}  // namespace pelmar
