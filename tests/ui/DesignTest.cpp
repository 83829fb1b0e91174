#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <QPushButton>
#include <cmath>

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

int px(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

// The colour a design value names, in the standard scheme of the application's palette.
QColor expectedColour(Colour c) {
    const QPalette p = QApplication::palette();
    if (c == 0x80000008) return p.color(QPalette::WindowText);
    if (c == 0x80000009 || c == 0x8000000E) return QColor(255, 255, 255);
    if (c == 0x8000000A) return p.color(QPalette::Button);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

QColor textOr(Colour c) { return c == ui::kNoColour ? QApplication::palette().color(QPalette::WindowText) : expectedColour(c); }

QRect expectedRect(const ControlDesign& c) {
    if (c.kind == ControlKind::Line) return QRect(px(c.left) - 1, px(c.top), 2, px(c.top + c.height) - px(c.top));
    return QRect(px(c.left), px(c.top), px(c.width), px(c.height));
}

void expectFont(const QWidget* w, const ui::FontDesign& design, const ui::FontDesign& windowFont) {
    const ui::FontDesign& f = design.family.empty() ? windowFont : design;
    if (f.family.empty()) return;
    EXPECT_EQ(w->font().families().value(0).toStdString(), f.family);
    EXPECT_DOUBLE_EQ(w->font().pointSizeF(), f.points);
    EXPECT_EQ(w->font().bold(), f.bold);
}

// Every control of a design against the widget built for it.
void expectBuiltAsDesigned(const WindowDesign& design, QWidget* inner, const std::function<QWidget*(QString)>& find) {
    EXPECT_EQ(inner->size(), QSize(px(design.width), px(design.height)));
    if (design.back != ui::kNoColour) {
        EXPECT_EQ(inner->palette().color(QPalette::Window), expectedColour(design.back));
    }
    for (const ControlDesign& c : design.controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = find(QString::fromStdString(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), inner);
        EXPECT_EQ(w->geometry(), expectedRect(c));
        EXPECT_EQ(w->isVisibleTo(inner), c.visible);
        EXPECT_EQ(w->toolTip().toStdString(), c.tooltip);
        expectFont(w, c.font, design.font);
        const QString caption = QString::fromStdString(c.caption);
        const QPalette& p = w->palette();
        switch (c.kind) {
            case ControlKind::Panel:
            case ControlKind::Line: {
                auto* panel = qobject_cast<ui::PanelWidget*>(w);
                ASSERT_NE(panel, nullptr);
                const Colour fill = c.kind == ControlKind::Line ? c.border : c.back;
                EXPECT_EQ(panel->fill(), expectedColour(fill));
                if (c.kind == ControlKind::Panel) {
                    EXPECT_EQ(panel->border(), c.border == ui::kNoColour ? QColor() : expectedColour(c.border));
                }
                EXPECT_EQ(panel->rounded(), c.rounded);
                break;
            }
            case ControlKind::Label: {
                auto* label = qobject_cast<ui::DesignLabel*>(w);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), caption);
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, c.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter);
                EXPECT_EQ(label->singleBorder(), c.singleBorder);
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
    for (const ControlDesign& back : design.controls) {
        for (const ControlDesign& front : design.controls) {
            if (ui::stackingLayer(front.kind) <= ui::stackingLayer(back.kind)) continue;
            const auto b = children.indexOf(find(QString::fromStdString(back.name)));
            const auto f = children.indexOf(find(QString::fromStdString(front.name)));
            EXPECT_LT(b, f) << back.name << " lies in front of " << front.name;
        }
    }
}

TEST(Design, MainWindowControlsAsDesigned) {
    UiHarness h(testing::kThreeQsoLog, "", false);  // the design state: no start-up yet
    expectBuiltAsDesigned(ui::mainWindowDesign(), h.window->innerArea(), [&](const QString& n) { return h.control(n); });
    EXPECT_EQ(h.window->windowTitle(), "Pelmar  Add-On for MixW ");
}

TEST(Design, SecondaryWindowsAsDesigned) {
    UiHarness h(testing::kThreeQsoLog);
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
        expectBuiltAsDesigned(*design, window->innerArea(), [window = window](const QString& n) { return window->control(n); });
    }
}

// The design table itself against the drawings, in pixels: a slip in the table fails here.
TEST(Design, TableHoldsTheDrawnPlaces) {
    struct Case {
        const char* name;
        QRect rect;
    };
    const std::vector<Case> cases = {
        {"Shape1", {0, 0, 737, 97}},          {"inputfield", {168, 24, 105, 25}},
        {"ListOfLogfiles", {16, 0, 105, 56}}, {"DispFilename", {16, 24, 105, 25}},
        {"stncall", {296, 24, 137, 25}},      {"userinfo", {472, 26, 137, 20}},
        {"DispConf", {616, 26, 89, 20}},      {"SelOpen", {296, 56, 169, 17}},
        {"SaveButton", {48, 72, 73, 17}},     {"BandDisplay", {472, 69, 73, 19}},
        {"Line2", {539, 47, 2, 21}},          {"Line1", {554, 47, 2, 21}},
        {"Label18", {544, 104, 185, 17}},     {"callslist", {640, 160, 89, 290}},
        {"ListSel", {544, 160, 89, 290}},     {"anz", {544, 146, 89, 17}},
        {"qslsflag[0]", {24, 152, 17, 17}},   {"QSLS[7]", {56, 292, 17, 17}},
        {"qslflag[14]", {104, 432, 17, 17}},  {"QSL[14]", {136, 432, 17, 17}},
        {"qsodate[14]", {168, 432, 81, 17}},  {"qsotime[1]", {256, 172, 49, 17}},
        {"qsoband[2]", {312, 192, 81, 17}},   {"qsomode[3]", {400, 212, 81, 17}},
        {"qsoindex[14]", {488, 432, 49, 17}}, {"Shape2[4]", {8, 124, 73, 329}},
        {"Shape2[0]", {88, 124, 73, 329}},    {"Shape2[2]", {544, 104, 185, 17}},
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

TEST(Design, MainWindowFrame) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    const Qt::WindowFlags flags = h.window->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);  // no task-bar entry
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(h.window->minimumSize(), h.window->maximumSize());  // the user cannot resize it
    EXPECT_EQ(h.window->centralWidget()->size(), QSize(735, 455));
    EXPECT_EQ(h.window->centralWidget()->geometry().top(), h.window->menuBar()->geometry().bottom() + 1);
    const QRect screen = h.window->screen()->availableGeometry();
    EXPECT_LE(std::abs(h.window->frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(h.window->frameGeometry().center().y() - screen.center().y()), 1);
    const std::string thirteen(13, ' ');
    EXPECT_EQ(h.window->windowTitle().toStdString(), "Pelmar  Add-On for MixW " + thirteen + "Version 1.70" + thirteen +
                                                      "QSL keeper for MixW2 logs" + thirteen + "User: DL0PEL");
    EXPECT_EQ(QApplication::focusWidget(), h.input());
}

TEST(Design, TabOrder) {
    std::vector<std::string> opening = {"inputfield"};
    for (int r = 0; r <= 9; ++r) opening.push_back("qslflag[" + std::to_string(r) + "]");
    for (const char* n : {"SaveButton", "ClearButton", "callslist", "SelOpen", "ListSel", "AutoSelOn"}) opening.push_back(n);
    for (int r = 10; r <= 14; ++r) opening.push_back("qslflag[" + std::to_string(r) + "]");
    std::vector<std::string> closing;
    for (int r = 0; r <= 14; ++r) closing.push_back("qslsflag[" + std::to_string(r) + "]");

    for (bool listShown : {false, true}) {
        SCOPED_TRACE(listShown ? "logFileListShown" : "logFileListHidden");
        UiHarness h(testing::kThreeQsoLog);
        h.ctx.win.ListOfLogfiles.visible = listShown;
        h.window->refresh();
        h.show();
        std::vector<std::string> want = opening;
        if (listShown) want.push_back("ListOfLogfiles");  // visited only while it is shown
        want.insert(want.end(), closing.begin(), closing.end());
        want.push_back("inputfield");  // and round again
        std::vector<std::string> visited;
        for (std::size_t i = 0; i < want.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            visited.push_back(focus ? focus->objectName().toStdString() : "");
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        EXPECT_EQ(visited, want);
    }
}

}  // namespace
}  // namespace pelmar
