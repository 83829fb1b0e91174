#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include "UiSupport.h"
#include "core/BandTable.h"
#include "ui/DesignWindow.h"
#include "ui/FittedCaption.h"

namespace pelmar {
namespace {

using testing::UiHarness;

QString shownText(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    return {};
}

// The caption is drawn whole inside the control in the font the platform resolved, or
// elided with the whole text in the tooltip and the accessible name; never smaller than
// three quarters of its designed size.
void expectFits(const QWidget* w, const QString& whole, double designedPoints) {
    const QString shown = shownText(w);
    const int room = ui::captionRoom(w);
    if (room <= 0) return;  // a caption the design does not show
    const QFontInfo resolved(w->font());
    SCOPED_TRACE(w->objectName().toStdString() + " \"" + whole.toStdString() + "\" in " +
                 resolved.family().toStdString() + " " + std::to_string(resolved.pointSizeF()) + " pt, " +
                 std::to_string(room) + " px");
    for (const QString& line : shown.split('\n')) EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(line), room);
    EXPECT_GE(w->font().pointSizeF(), designedPoints * 0.75 - 0.01);
    if (shown != whole) {
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_EQ(w->toolTip(), whole);
        EXPECT_TRUE(w->accessibleName().contains(whole));
    }
}

// Every caption of the design in every window.
void expectDesignFits(QWidget* window, const ui::WindowDesign& design) {
    for (const ui::ControlDesign& c : design.controls) {
        if (c.caption.empty() || c.font.points == 0) continue;
        auto* w = window->findChild<QWidget*>(QString::fromStdString(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
        expectFits(w, ui::wholeCaption(w), c.font.points);
    }
}

TEST(Captions, EveryDesignedCaptionFitsInTheResolvedFont) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    h.ctx.win.Label18.caption = "MixW2.log";  // the design's, before a log is loaded
    h.window->refresh();
    expectDesignFits(h.window.get(), ui::mainWindowDesign());
    h.window->menuItem("Appl_Ident")->trigger();
    h.window->menuItem("Remark")->trigger();
    h.window->menuItem("ShowBackup")->trigger();
    expectDesignFits(h.window->autorInfo(), ui::autorInfoDesign());
    expectDesignFits(h.window->limits(), ui::limitsDesign());
    expectDesignFits(h.window->backupFiles(), ui::backupFilesDesign());
}

// The texts the program puts into the labels: the counts of a big log, every band, the
// status texts, and names from files of any length, which are elided rather than cut.
TEST(Captions, RunTimeTextsFitOrAreElidedWhole) {
    struct Case {
        const char* label;
        std::string text;
        double points;
    };
    std::vector<Case> cases = {
        {"loginfo", " 1261442 entries", 8.25},
        {"loginfo", " 2147483647 entries", 8.25},
        {"anz", " 1261442 Entries", 8.25},
        {"anz", "1 Entry", 8.25},
        {"userinfo", " 15 QSO found", 8.25},
        {"userinfo", "call not in log", 8.25},
        {"userinfo", "NO All Bands/All Modes QSO", 8.25},
        {"userinfo", "NO 70cm/RTTY QSO", 8.25},
        {"DispConf", " 15 confirmed", 8.25},
        {"ModDisplay", "All Modes", 9},
        {"ModDisplay", "OLIVIA 16/500", 9},
        {"stncall", "VP2E/DL1ABC/P", 12},
        {"DispFilename", "contest-2024-cqww-ssb", 12},
        {"Label18", "contest-2024-cqww-ssb.log", 9},
        {"Label18", "MixW2.log", 9},
    };
    for (int i = 0; i < BandTable::kCount; ++i) cases.push_back({"BandDisplay", std::string(BandTable::name(i)), 9});
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* model = nullptr;
        for (const ControlBinding& b : h.ctx.win.bindings()) {
            if (b.name == c.label) model = std::get<Label*>(b.member);
        }
        ASSERT_NE(model, nullptr) << c.label;
        model->caption = c.text;
        h.window->refresh();
        expectFits(h.control(c.label), QString::fromStdString(c.text), c.points);
    }
    // A text that fits again is shown whole in its designed size, with its own tooltip.
    h.ctx.win.Label18.caption = std::string(200, 'L') + ".log";
    h.window->refresh();
    QWidget* label = h.control("Label18");
    EXPECT_EQ(label->toolTip(), QString::fromStdString(h.ctx.win.Label18.caption));
    h.ctx.win.Label18.caption = "MixW2.log";
    h.window->refresh();
    EXPECT_EQ(shownText(label), "MixW2.log");
    EXPECT_EQ(label->font().pointSizeF(), 9);
    EXPECT_EQ(label->toolTip(), "");
}

}  // namespace
}  // namespace pelmar
