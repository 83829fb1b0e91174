#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListView>

#include "UiSupport.h"

namespace pelmar {
namespace {

using testing::UiHarness;

QPoint centreOf(QListView* list, int row) { return list->visualRect(list->model()->index(row, 0)).center(); }

// Below the last item: the empty part of the list.
QPoint emptyPart(QListView* list) {
    const int rows = list->model()->rowCount();
    const QPoint below = list->visualRect(list->model()->index(rows - 1, 0)).bottomLeft() + QPoint(5, 10);
    EXPECT_FALSE(list->indexAt(below).isValid());
    return below;
}

// Only the user's choice of an item runs a list's selection handling: a click beside the
// items or a Ctrl+click on the chosen item keeps the choice, and with it the display.
TEST(ListSelection, UserCannotTakeTheChoiceAway) {
    struct Case {
        const char* name;
        std::function<void(QListView*)> act;
    };
    const std::vector<Case> cases = {
        {"clickOnTheEmptyPart",
         [](QListView* l) { QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, emptyPart(l)); }},
        {"ctrlClickOnTheChosenItem",
         [](QListView* l) { QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(l, 1)); }},
        {"ctrlSpaceOnTheChosenItem", [](QListView* l) { QTest::keyClick(l, Qt::Key_Space, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiHarness h(testing::kThreeQsoLog);
        h.show();
        auto* calls = h.control<QListView>("callslist");
        QTest::mouseClick(calls->viewport(), Qt::LeftButton, {}, centreOf(calls, 1));  // Q1ABC
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.ctx.win.userinfo.caption == " 2 QSO found"; }, 2000));
        QTest::mouseClick(h.control("qslflag[0]"), Qt::LeftButton);  // an unsaved tick
        auto* selected = h.control<QListView>("ListSel");
        QTest::mouseClick(selected->viewport(), Qt::LeftButton, {}, centreOf(selected, 1));

        for (QListView* list : {calls, selected}) {
            SCOPED_TRACE(list->objectName().toStdString());
            const int chosen = list == calls ? h.ctx.win.callslist.selectedIndex() : h.ctx.win.ListSel.selectedIndex();
            ASSERT_EQ(chosen, 1);
            c.act(list);
            EXPECT_EQ(list == calls ? h.ctx.win.callslist.selectedIndex() : h.ctx.win.ListSel.selectedIndex(), 1);
            EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), 1);
            EXPECT_EQ(h.input()->text(), "Q1ABC");
            EXPECT_EQ(h.ctx.win.userinfo.caption, " 2 QSO found");
            EXPECT_TRUE(h.ctx.win.qslflag[0].ticked);
            EXPECT_TRUE(h.control<QCheckBox>("qslflag[0]")->isChecked());
        }
        // Choosing another item still runs the handling.
        QTest::mouseClick(calls->viewport(), Qt::LeftButton, {}, centreOf(calls, 0));
        EXPECT_EQ(h.ctx.win.callslist.selectedIndex(), 0);
        EXPECT_EQ(h.input()->text(), "K1XX");
        EXPECT_FALSE(h.ctx.win.qslflag[0].ticked);
    }
}

// A procedure may still set the selection to none, and the list shows it.
TEST(ListSelection, ProcedureSetsNone) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    auto* calls = h.control<QListView>("callslist");
    QTest::mouseClick(calls->viewport(), Qt::LeftButton, {}, centreOf(calls, 1));
    ASSERT_TRUE(calls->selectionModel()->hasSelection());
    QTest::mouseClick(h.control("ClearButton"), Qt::LeftButton);
    EXPECT_EQ(h.ctx.win.callslist.selectedIndex(), -1);
    EXPECT_FALSE(calls->selectionModel()->hasSelection());
    // With nothing chosen, a click beside the items chooses nothing either.
    QTest::mouseClick(calls->viewport(), Qt::LeftButton, {}, emptyPart(calls));
    EXPECT_EQ(h.ctx.win.callslist.selectedIndex(), -1);
    EXPECT_EQ(h.input()->text(), "");
}

}  // namespace
}  // namespace pelmar
