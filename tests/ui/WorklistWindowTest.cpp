#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTableView>

#include "SearchSupport.h"
#include "UiSupport.h"
#include "commands/Timers.h"
#include "ui/WorklistWindow.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::readFile;
using testing::UiHarness;

// A busy station: 40 QSOs of Q1BUSY among others, on lines 2, 4, 6 ... 80.
std::vector<std::string> busyLog() {
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) {
        const std::string minute = (i < 10 ? "0" : "") + std::to_string(i);
        lines.push_back("DL0PEL;K" + std::to_string(i) + "XX;2024010810" + minute + ";2024010810" + minute +
                        ";;;7026000;599;599;CW;;;");
        lines.push_back("DL0PEL;Q1BUSY;2024020912" + minute + ";2024020912" + minute + ";;;14074000;599;599;FT8;;;");
    }
    return lines;
}

void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, key, mods); }

// The worklist by keyboard alone: filter by call, arrows to a QSO, R and S tick it, a range
// takes S at once, Ctrl+S saves with the card date; the main window shows it at once.
TEST(WorklistWindow, TickedAndSavedByKeyboard) {
    UiHarness h(crlf(busyLog()));
    h.show();
    QTest::keyClick(h.window.get(), Qt::Key_F7);
    ui::WorklistWindow* list = h.window->worklist();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    QTableView* table = list->table();
    EXPECT_EQ(table->model()->rowCount(), 80);

    auto* call = list->findChild<QLineEdit*>("WorklistCall");
    call->setFocus();
    testing::typeText(call, "q1busy");
    EXPECT_EQ(table->model()->rowCount(), 40);
    press(call, Qt::Key_Return);
    EXPECT_TRUE(table->hasFocus());
    // Row 0 is current; down to the 20th QSO of the station (line 40).
    for (int i = 0; i < 19; ++i) press(table, Qt::Key_Down);
    ASSERT_EQ(table->model()->data(table->model()->index(table->currentIndex().row(), 6)).toInt(), 40);
    press(table, Qt::Key_R);
    // The next two rows take "sent" together: a range by Shift+Down.
    press(table, Qt::Key_Down);
    press(table, Qt::Key_Down, Qt::ShiftModifier);
    press(table, Qt::Key_S);
    EXPECT_EQ(list->worklist().ticks().size(), 3u);

    auto* card = list->findChild<QLineEdit*>("CardDate");
    card->setText("2024-03-01");
    table->setFocus();
    press(table, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(h.messages.shown.empty()) << h.messages.shown.front().text;

    std::vector<std::string> expected = busyLog();
    auto stamp = [&](int line, int field) {
        testing::stampField(expected[static_cast<std::size_t>(line - 1)], field, "20240301");
    };
    stamp(40, 6);
    stamp(42, 5);
    stamp(44, 5);
    EXPECT_EQ(readFile(h.path("MixW2.log")), crlf(expected));
    EXPECT_TRUE(list->worklist().ticks().empty());
    EXPECT_EQ(table->model()->data(table->model()->index(19, 8)).toString(), "Y");
    // Typed letters go into the text fields and tick nothing.
    call->setFocus();
    testing::typeText(call, "S");
    EXPECT_TRUE(list->worklist().ticks().empty());

    // Another window's commands find their place and the rows they work on.
    QAction* extra = list->cardsMenu()->addAction("Print Labels");
    EXPECT_TRUE(list->cardsMenu()->actions().contains(extra));
    std::vector<std::pair<std::int32_t, std::string>> lines;
    ASSERT_TRUE(list->linesOf(list->shownRows(), lines));
}

// Another window opens the worklist on a set of QSOs; the controls say what is shown.
TEST(WorklistWindow, OpensOnTheQsosAnotherWindowNames) {
    UiHarness h(crlf(busyLog()));
    h.show();
    QsoFilter filter;
    filter.lines = {4, 7, 80};
    filter.need = QslNeed::NotReceived;
    ui::WorklistWindow* list = h.window->openWorklist(&filter);
    EXPECT_EQ(list->table()->model()->rowCount(), 3);
    EXPECT_EQ(list->findChild<QComboBox*>("WorklistNeed")->currentIndex(), 3);
    std::vector<std::pair<std::int32_t, std::string>> lines;
    ASSERT_TRUE(list->linesOf(list->shownRows(), lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].first, 80);
    EXPECT_EQ(lines[2].second, busyLog()[79]);
}

// Page Down and Page Up from the input box and the wheel over the grid turn the grid's page.
TEST(GridPaging, KeysAndWheelTurnThePage) {
    UiHarness h(crlf(busyLog()));
    h.show();
    h.input()->setFocus();
    testing::typeText(h.input(), "Q1BUSY");
    MasterTimer_Timer(h.ctx);
    h.window->refresh();
    ASSERT_EQ(h.messages.shown.size(), 1u);
    auto firstLine = [&] { return h.control<QLabel>("qsoindex[0]")->text(); };
    EXPECT_EQ(firstLine(), "2");
    press(h.input(), Qt::Key_PageDown);
    EXPECT_EQ(firstLine(), "32");
    press(h.input(), Qt::Key_PageDown);
    EXPECT_EQ(firstLine(), "62");
    EXPECT_NE(h.control<QLabel>("Label17")->text().indexOf("31-40 of 40"), -1);
    press(h.input(), Qt::Key_PageUp);
    EXPECT_EQ(firstLine(), "32");
    // A wheel turned over a cell reaches the window's inner area, where the grid lies (a
    // sent event does not travel up, so it is sent there).
    QWidget* inner = h.window->innerArea();
    const QPointF at = h.control("qsodate[3]")->mapTo(inner, QPointF(5, 5));
    QWheelEvent wheel(at, inner->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(inner, &wheel);
    EXPECT_EQ(firstLine(), "62");
    EXPECT_EQ(h.input()->text(), "Q1BUSY");
}

// Autoselect's completion stands selected: the next key typed replaces it, whether it comes
// before or after the poll that completes.
TEST(Autoselect, TheNextKeyReplacesTheCompletion) {
    struct Case {
        const char* name;
        int pollAfter;  // the poll comes after this many keys of "ZL4UNY"
    };
    const std::vector<Case> cases = {{"pollAfterFive", 5}, {"pollAfterFour", 4}, {"pollAfterSix", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiHarness h(crlf({"DL0PEL;ZL4UNY;202401081024;202401081026;;;14074000;599;599;SSB;;;"}));
        h.ctx.win.AutoSelOn.ticked = true;
        h.show();
        h.input()->setFocus();
        const QString call = "ZL4UNY";
        for (int i = 0; i < call.size(); ++i) {
            testing::typeText(h.input(), call.mid(i, 1));
            if (i + 1 == c.pollAfter) {
                MasterTimer_Timer(h.ctx);
                h.window->refresh();
            }
        }
        MasterTimer_Timer(h.ctx);
        h.window->refresh();
        EXPECT_EQ(h.input()->text(), "ZL4UNY");
        EXPECT_EQ(h.ctx.win.userinfo.caption, " 1 QSO found");
    }
}

}  // namespace
}  // namespace pelmar
