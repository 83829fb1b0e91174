#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "UiSupport.h"

namespace pelmar {
namespace {

using testing::UiHarness;

struct Item {
    std::string text;  // as the menu shows it; "-" for a separator line
    bool visible = true;
    bool shortcut = false;  // a key pressed in the open menu chooses it
    bool drawn = true;      // takes room in the open menu: a separator in a run of them too
};

// The text a menu shows for an item's text: "&&" stands for "&", a single "&" marks the
// shortcut key and is not shown.
std::string shownText(const QString& text) {
    std::string shown;
    const std::string bytes = text.toStdString();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '&' && ++i == bytes.size()) break;
        shown += bytes[i];
    }
    return shown;
}

std::vector<Item> itemsOf(QMenu* menu) {
    std::vector<Item> items;
    for (QAction* a : menu->actions()) {
        items.push_back({a->isSeparator() ? "-" : shownText(a->text()), a->isVisible(),
                         !QKeySequence::mnemonic(a->text()).isEmpty(), !menu->actionGeometry(a).isEmpty()});
    }
    return items;
}

std::vector<std::string> textsOf(QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* a : menu->actions()) texts.push_back(a->text().toStdString());
    return texts;
}

QMenu* menuOf(UiHarness& h, const char* name) { return h.window->menuItem(name)->menu(); }

TEST(Menus, TreeInMenuBarOrder) {
    UiHarness h(testing::kThreeQsoLog);
    std::vector<std::string> bar;
    for (QAction* a : h.window->menuBar()->actions()) bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"File", "Data", "Select Logfile", std::string(97, ' '), "Select Band",
                                             "Select Mode", "Help"}));
    EXPECT_EQ(h.window->menuItem("SelLogFile")->menu(), nullptr);  // a command of its own, no menu
    EXPECT_EQ(h.window->menuItem("dummy")->menu(), nullptr);
    EXPECT_EQ(textsOf(menuOf(h, "FileExit")), (std::vector<std::string>{"Exit"}));
    EXPECT_EQ(
        textsOf(menuOf(h, "Data")),
        (std::vector<std::string>{"Show Backup Logfiles", "Delete Backup LogFiles", "Undo Last Save", "Worklist\u2026",
                                  "DXCC Award\u2026", "Export Log as ADIF\u2026", "", "Choose folder\u2026"}));
    EXPECT_EQ(textsOf(menuOf(h, "SelBand")),
              (std::vector<std::string>{"All Bands", "160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m",
                                        "6m", "2m", "70cm"}));
    // Help ends with the list of the command keys, which is not of the design.
    EXPECT_EQ(textsOf(menuOf(h, "Application")), (std::vector<std::string>{"About", "Liability", "Keyboard"}));
    // Every item fits into the bar: none went into an overflow menu.
    const QMenuBar* menuBar = h.window->menuBar();
    h.show();
    for (QAction* a : menuBar->actions()) {
        SCOPED_TRACE(a->text().toStdString());
        EXPECT_TRUE(menuBar->rect().contains(menuBar->actionGeometry(a)));
    }
}

TEST(Menus, ModeItemsFromTheModesFile) {
    struct Case {
        const char* name;
        std::string modes;
        std::vector<std::string> names;
    };
    std::string thirtyFive;
    std::vector<std::string> thirty;
    for (int i = 1; i <= 35; ++i) {
        thirtyFive += "M" + std::to_string(i) + "\r\n";
        if (i <= 30) thirty.push_back("M" + std::to_string(i));
    }
    const std::vector<Case> cases = {
        {"threeNames", "SSB\r\nCW\r\nFT8\r\n", {"SSB", "CW", "FT8"}},
        {"thirtyFiveNames", thirtyFive, thirty},
        {"emptyFile", "", {}},
        // Shown as written: the "&" makes no shortcut.
        {"ampersandShownAsWritten", "R&D\r\n", {"R&D"}},
        {"twoAmpersands", "&&\r\n", {"&&"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiHarness h(testing::kThreeQsoLog, c.modes);
        std::vector<Item> expected = {{"All Modes", true}};
        for (int i = 1; i <= 30; ++i) {
            if (i <= static_cast<int>(c.names.size())) {
                expected.push_back({c.names[i - 1], true});
            } else {
                expected.push_back({"-", c.names.empty()});  // hidden once any name was read
            }
        }
        const std::vector<Item> shown = itemsOf(menuOf(h, "SelMode"));
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown[i].text, expected[i].text);
            EXPECT_EQ(shown[i].visible, expected[i].visible);
            EXPECT_FALSE(shown[i].shortcut);
            EXPECT_EQ(shown[i].drawn, expected[i].visible);
        }
    }
}

TEST(Menus, FilterItemsSetTheFilterDisplays) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    h.window->menuItem("band[5]")->trigger();
    EXPECT_EQ(h.ctx.state.bandfilter, "20m");
    EXPECT_EQ(h.control<QLabel>("BandDisplay")->text(), "20m");
    h.window->menuItem("mode[2]")->trigger();
    EXPECT_EQ(h.ctx.state.modefilter, "CW");
    EXPECT_EQ(h.control<QLabel>("ModDisplay")->text(), "CW");
    // A click on a filter display drops its filter.
    QTest::mouseClick(h.control("BandDisplay"), Qt::LeftButton);
    EXPECT_EQ(h.ctx.state.bandfilter, "All Bands");
    EXPECT_EQ(h.control<QLabel>("BandDisplay")->text(), "All Bands");
    QTest::mouseClick(h.control("ModDisplay"), Qt::LeftButton);
    EXPECT_EQ(h.control<QLabel>("ModDisplay")->text(), "All Modes");
    // The spacer does nothing.
    h.window->menuItem("dummy")->trigger();
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(Menus, ExitAsksAndClosesOnYes) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "answerYes" : "answerNo");
        UiHarness h(testing::kThreeQsoLog);
        h.show();
        h.messages.answerYes = yes;
        h.window->menuItem("Exit")->trigger();
        ASSERT_EQ(h.messages.shown.size(), 1u);
        EXPECT_TRUE(h.messages.shown[0].question);
        EXPECT_EQ(h.messages.shown[0].text, "           Are you sure?");
        EXPECT_EQ(h.messages.shown[0].title, "   Exit the nice Pelmar");
        EXPECT_EQ(h.window->isVisible(), !yes);
    }
}

TEST(Menus, CloseButtonAsksNothing) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    EXPECT_TRUE(h.window->close());
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_FALSE(h.window->isVisible());
}

}  // namespace
}  // namespace pelmar
