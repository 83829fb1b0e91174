#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>

#include "UiSupport.h"

namespace pelmar {
namespace {

using testing::UiHarness;

std::string modelInput(const UiHarness& h) { return h.ctx.win.inputfield.text; }

// Texts from files are shown as written: no markup, no shortcut, no title placeholder.
TEST(Bindings, TextsFromFilesShownAsWritten) {
    const std::string odd = "<b>Q1</b>&[*]\xC4";
    const QString shown = QString::fromUtf8("<b>Q1</b>&[*]\xC3\x84");
    UiHarness h(testing::crlf({odd + ";" + odd + ";202401081024;;;;14074000;;;" + odd + ";"}), odd + "\r\n");
    h.show();
    EXPECT_TRUE(h.window->windowHandle()->title().endsWith("User: " + shown));
    auto* calls = h.control<QListView>("callslist");
    EXPECT_EQ(calls->model()->index(0, 0).data().toString(), shown);
    QAction* mode = h.window->menuItem("mode[1]");
    EXPECT_EQ(mode->text(), QString(shown).replace("&", "&&"));
    h.ctx.win.stncall.caption = odd;
    h.window->refresh();
    EXPECT_EQ(h.control<QLabel>("stncall")->text(), shown);
    EXPECT_EQ(h.control<QLabel>("stncall")->textFormat(), Qt::PlainText);
}

TEST(Bindings, TypedTextGoesIntoTheModelAtOnce) {
    struct Case {
        const char* name;
        QString typed;
        std::string model;  // Windows-1252 bytes
        QString shown;
    };
    const std::vector<Case> cases = {
        {"plainCall", "q1abc", "q1abc", "q1abc"},
        {"portableCall", "Q1ABC/P", "Q1ABC/P", "Q1ABC/P"},
        {"accentedLetterAsLogByte",
         QString::fromUtf8("\xC3\x84"
                           "B"),
         "\xC4"
         "B",
         QString::fromUtf8("\xC3\x84"
                           "B")},
        {"euroSignAsLogByte", QString::fromUtf8("\xE2\x82\xAC"), "\x80", QString::fromUtf8("\xE2\x82\xAC")},
        // What the log's code page cannot hold is replaced, and the box shows the replacement.
        {"unrepresentableReplaced", QString::fromUtf8("A\xCE\xA9Z"), "A?Z", "A?Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiHarness h(testing::kThreeQsoLog);
        h.show();
        testing::typeText(h.input(), c.typed);
        EXPECT_EQ(modelInput(h), c.model);
        EXPECT_EQ(h.input()->text(), c.shown);
    }
}

TEST(Bindings, ReplacementKeepsTheCursor) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    QTest::keyClicks(h.input(), "AB");
    QTest::keyClick(h.input(), Qt::Key_Left);
    testing::typeText(h.input(), QString::fromUtf8("\xCE\xA9"));
    EXPECT_EQ(h.input()->text(), "A?B");
    EXPECT_EQ(h.input()->cursorPosition(), 2);
    QTest::keyClicks(h.input(), "C");
    EXPECT_EQ(modelInput(h), "A?CB");
}

TEST(Bindings, ModelTextShownAfterEachEvent) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    QTest::keyClicks(h.input(), "q1a");
    h.input()->setCursorPosition(1);
    // A redraw with the model unchanged leaves the cursor where the operator put it.
    h.window->refresh();
    EXPECT_EQ(h.input()->cursorPosition(), 1);
    // A procedure that writes the box (Autoselect, the calls list) is shown at the next redraw.
    h.ctx.win.inputfield.text = "Q1ABC\xC4";
    h.window->refresh();
    EXPECT_EQ(h.input()->text(), QString::fromUtf8("Q1ABC\xC3\x84"));
    QTest::keyClick(h.input(), Qt::Key_Backspace);
    EXPECT_EQ(modelInput(h), "Q1ABC");
}

TEST(Bindings, ClickTicksBeforeTheClickHandling) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    h.ctx.win.callslist.setSelectedIndex(2);  // Q1ABC
    h.ctx.win.stncall.caption = "SHOWN";
    h.ctx.state.rowcount = 1;
    h.window->refresh();

    // A row's check box has no handling: the tick goes into the model and nothing else happens.
    QTest::mouseClick(h.control("qslflag[0]"), Qt::LeftButton);
    EXPECT_TRUE(h.ctx.win.qslflag[0].ticked);
    EXPECT_EQ(h.ctx.win.stncall.caption, "SHOWN");
    QTest::mouseClick(h.control("qslsflag[3]"), Qt::LeftButton);
    EXPECT_TRUE(h.ctx.win.qslsflag[3].ticked);
    QTest::mouseClick(h.control("AutoSelOn"), Qt::LeftButton);
    EXPECT_TRUE(h.ctx.win.AutoSelOn.ticked);
    QTest::mouseClick(h.control("AutoSelOn"), Qt::LeftButton);
    EXPECT_FALSE(h.ctx.win.AutoSelOn.ticked);
    EXPECT_EQ(h.ctx.win.stncall.caption, "SHOWN");

    // "open NO QSL rcvd only": ticked first, then the display restarts from the calls list.
    QTest::mouseClick(h.control("SelOpen"), Qt::LeftButton);
    EXPECT_TRUE(h.ctx.win.SelOpen.ticked);
    EXPECT_EQ(h.ctx.win.stncall.caption, "");
    EXPECT_FALSE(h.ctx.win.qslflag[0].ticked);
    EXPECT_FALSE(h.control<QCheckBox>("qslflag[0]")->isChecked());
    EXPECT_EQ(modelInput(h), "Q1ABC");
    EXPECT_EQ(h.input()->text(), "Q1ABC");

    // Ticks set by code are drawn.
    h.ctx.win.qslsflag[4].ticked = true;
    h.window->refresh();
    EXPECT_TRUE(h.control<QCheckBox>("qslsflag[4]")->isChecked());
}

TEST(Bindings, CallsListSelectionRunsItsHandling) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    auto* list = h.control<QListView>("callslist");
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "K1XX");
    QTest::keyClicks(h.input(), "typed");

    const QModelIndex q1abc = list->model()->index(1, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(q1abc).center());
    EXPECT_EQ(h.ctx.win.callslist.selectedIndex(), 1);
    EXPECT_EQ(modelInput(h), "Q1ABC");
    EXPECT_EQ(h.input()->text(), "Q1ABC");

    // With the keys: the arrow moves the selection and the handling runs again.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(h.ctx.win.callslist.selectedIndex(), 0);
    EXPECT_EQ(h.input()->text(), "K1XX");

    // Clear Screen sets the selection to none by code: the view follows.
    QTest::mouseClick(h.control("ClearButton"), Qt::LeftButton);
    EXPECT_EQ(h.ctx.win.callslist.selectedIndex(), -1);
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    EXPECT_EQ(h.input()->text(), "");
}

TEST(Bindings, SelectedListHasNoHandling) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    for (const char* call : {"Q1ABC", "Q1ABC"}) h.ctx.win.ListSel.addItem(call);
    h.ctx.win.inputfield.text = "Q1";
    h.window->refresh();
    auto* list = h.control<QListView>("ListSel");
    ASSERT_EQ(list->model()->rowCount(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(h.ctx.win.ListSel.selectedIndex(), 1);
    EXPECT_EQ(modelInput(h), "Q1");
    EXPECT_TRUE(h.messages.shown.empty());
}

// A big list redraws without losing its place when only the selection moves.
TEST(Bindings, BigListKeepsItsPlace) {
    UiHarness h(testing::kThreeQsoLog);
    SortedListBox& calls = h.ctx.win.callslist;
    calls.clear();
    for (int i = 0; i < 1000000; ++i) calls.addItem("C" + std::to_string(1000000 + i));
    h.window->refresh();
    h.show();
    auto* list = h.control<QListView>("callslist");
    ASSERT_EQ(list->model()->rowCount(), 1000000);
    list->scrollTo(list->model()->index(600000, 0), QAbstractItemView::PositionAtTop);
    const int place = list->verticalScrollBar()->value();
    ASSERT_GT(place, 0);
    const QModelIndex row = list->indexAt(QPoint(5, 5));
    EXPECT_EQ(row.data().toString(), "C1600000");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    EXPECT_EQ(calls.selectedIndex(), 600000);
    EXPECT_EQ(h.input()->text(), "C1600000");
    EXPECT_EQ(list->verticalScrollBar()->value(), place);
}

}  // namespace
}  // namespace pelmar
