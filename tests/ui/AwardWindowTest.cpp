#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "CountryFixture.h"
#include "UiSupport.h"
#include "commands/AwardCommands.h"
#include "ui/Announcer.h"
#include "ui/AwardWindow.h"
#include "ui/WorklistWindow.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::qsoLine;
using testing::UiHarness;
using testing::writeFile;

const std::string kLog = crlf({
    qsoLine("3D2AB", "", "14074000", "FT8"),           // Fiji, 20m
    qsoLine("3D2AB", "", "7074000", "FT8"),            // Fiji, 40m
    qsoLine("OE1GPV", "20240301", "14074000", "FT8"),  // Austria, 20m, confirmed
    qsoLine("W1AW", "20240301", "3525000", "CW"),      // United States, 80m, confirmed
});

// The main window on the log, the award window opened by its key; with `countries`, the
// country file lies beside the log. The package's file of this machine is not looked at.
struct AwardUi : UiHarness {
    explicit AwardUi(bool countries) : UiHarness(kLog, "SSB\r\nCW\r\nFT8\r\n", false) {
        if (countries) writeFile(path("cty.csv"), std::string(testing::kCtyCsv));
        awardBook(ctx).setPackagedFolder({});
        startUp(ctx);
        show();
        QTest::keyClick(window.get(), Qt::Key_F8);
        awards = window->awards();
    }
    QString text(const char* label) const { return awards->findChild<QLabel*>(label)->text(); }
    QString total(int row, int column) const { return awards->totals()->item(row, column)->text(); }

    ui::AwardWindow* awards = nullptr;
};

QString nameOf(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); }

TEST(AwardWindow, CountsTheLogAndNamesEveryControl) {
    AwardUi h(true);
    ASSERT_NE(h.awards, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.awards));
    EXPECT_EQ(h.awards->windowTitle(), "DXCC Award");
    EXPECT_TRUE(h.text("AwardSource").contains("cty.csv (the log's folder), release 2023-05-02, 18 DXCC entities"))
        << h.text("AwardSource").toStdString();
    EXPECT_EQ(h.total(0, 0), "3");
    EXPECT_EQ(h.total(1, 0), "2");
    EXPECT_EQ(h.awards->totals()->horizontalHeaderItem(5)->text(), "20m");
    EXPECT_EQ(h.total(0, 5), "2");
    EXPECT_EQ(h.total(1, 5), "1");
    QAbstractItemModel* rows = h.awards->table()->model();
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->data(rows->index(0, 0)).toString(), "Austria");
    EXPECT_EQ(rows->data(rows->index(0, kAwardFixedColumns + 4)).toString(), "C");
    EXPECT_EQ(rows->data(rows->index(1, kAwardFixedColumns + 2), Qt::AccessibleTextRole).toString(),
              "40m: worked, not confirmed");
    EXPECT_EQ(h.awards->table(), QApplication::focusWidget());

    EXPECT_FALSE(nameOf(h.awards).isEmpty());
    for (QWidget* w : h.awards->findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || w->focusProxy() || w->parentWidget()->inherits("QAbstractScrollArea"))
            continue;
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(nameOf(w).trimmed().isEmpty());
    }
    // "Sort by" prefix: 3D2 before K and OE.
    auto* order = h.awards->findChild<QComboBox*>("AwardOrder");
    order->setCurrentIndex(1);
    EXPECT_EQ(rows->data(rows->index(0, 0)).toString(), "Fiji");
}

// Save Data in the main window stamps Fiji's first card: the award window shows the new one
// and the new counts, and the screen reader hears it with the save.
TEST(AwardWindow, NewOneAfterASaveInTheMainWindow) {
    AwardUi h(true);
    ASSERT_NE(h.awards, nullptr);
    h.window->activateWindow();
    h.input()->setFocus();
    testing::typeText(h.input(), "3d2ab");
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.ctx.state.rowcount == 2; }, 3000));
    QTest::mouseClick(h.control<QCheckBox>("qslflag[0]"), Qt::LeftButton);
    ASSERT_TRUE(h.ctx.win.qslflag[0].ticked);
    QTest::mouseClick(h.control<QPushButton>("SaveButton"), Qt::LeftButton);
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_EQ(h.text("AwardNewOnes"), "New one: Fiji (3D2) confirmed for the first time, by 3D2AB on 20m.");
    EXPECT_EQ(h.total(1, 0), "3");
    EXPECT_TRUE(
        h.window->announcer()->words().endsWith("New one: Fiji (3D2) confirmed for the first time, by 3D2AB "
                                                "on 20m."))
        << h.window->announcer()->words().toStdString();
}

TEST(AwardWindow, WorkedNotConfirmedGoesToTheWorklist) {
    AwardUi h(true);
    ASSERT_NE(h.awards, nullptr);
    auto* show = h.awards->findChild<QComboBox*>("AwardShow");
    show->setCurrentIndex(1);  // worked, not confirmed
    ASSERT_EQ(h.awards->table()->model()->rowCount(), 1);
    QTest::mouseClick(h.awards->findChild<QPushButton*>("AwardChase"), Qt::LeftButton);
    ui::WorklistWindow* list = h.window->worklist();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->worklist().shown().size(), 2u);  // Fiji's two QSOs
    // Nothing to chase on 160m: the worklist is not given an empty list, which would show all.
    show->setCurrentIndex(3);
    list->close();
    QTest::mouseClick(h.awards->findChild<QPushButton*>("AwardChase"), Qt::LeftButton);
    EXPECT_TRUE(h.text("AwardStatus").startsWith("No QSO is waiting for a card"));
}

TEST(AwardWindow, WithoutCountryFileSaysHowToGetOne) {
    AwardUi h(false);
    ASSERT_NE(h.awards, nullptr);
    EXPECT_TRUE(h.text("AwardSource").startsWith("No country file")) << h.text("AwardSource").toStdString();
    EXPECT_FALSE(h.awards->table()->isVisible());
    // Dropped into the folder, it is found at one of the next looks, which the main
    // window's ticks make.
    writeFile(h.path("cty.csv"), std::string(testing::kCtyCsv));
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.awards->table()->isVisible(); }, 5000));
    EXPECT_EQ(h.total(0, 0), "3");
}

}  // namespace
}  // namespace pelmar
