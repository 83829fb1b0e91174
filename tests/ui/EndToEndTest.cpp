/*
 * Drives the design window with simulated keys and clicks, then compares its labels, lists and log
 * file with what is expected. Each test builds its own UiHarness on the same three-line log (Q1ABC
 * on 17m, K1XX on 40m, Q1ABC on 20m) and shows the window before sending input. A search runs at a
 * later poll, so typing a call or picking one from the list is followed by a wait on the userinfo
 * label. Saving, undoing and choosing a log are checked straight after the click.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListView>
#include <QPushButton>

#include "UiSupport.h"
#include "ui/DesignWindow.h"

namespace pelmar {
namespace {

using testing::UiHarness;

// Array members are looked up with their index in the name, as in "qsodate[0]".
QString text(const UiHarness& h, const QString& name) { return h.control<QLabel>(name)->text(); }
// Reads the colour from the widget's palette and not from drawn pixels, so it doesn't depend on a
// repaint.
QColor back(const UiHarness& h, const QString& name) { return h.control(name)->palette().color(QPalette::Window); }

// Backgrounds of the QSLS and QSL fields: green behind a "Y", pink behind an "N".
const QColor kYes(128, 255, 128);
const QColor kNo(255, 192, 192);

// Types a call into the real input box and lets the MasterTimer's poll search it.
void typeAndWait(UiHarness& h, const QString& call) {
    h.input()->setFocus();
    QTest::keyClicks(h.input(), call);
    // The wait ends as soon as userinfo holds any text, so the label must be empty beforehand, or
    // an old status would pass for the new one. qWaitFor keeps the event loop running, without
    // which the timer could not fire. A timeout marks the test failed but lets it go on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.control<QLabel>("userinfo")->text().isEmpty(); }, 2000));
}

TEST(EndToEnd, TypedCallShowsItsQsosAfterThePoll) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    typeAndWait(h, "q1abc");
    EXPECT_EQ(h.input()->text(), "q1abc");  // the box keeps what was typed
    // Typed in lower case, found and shown in upper case.
    EXPECT_EQ(text(h, "stncall"), "Q1ABC");
    EXPECT_EQ(text(h, "userinfo"), " 2 QSO found");
    EXPECT_EQ(text(h, "DispConf"), " 1 confirmed");
    EXPECT_EQ(text(h, "anz"), " 2 Entries");
    EXPECT_EQ(h.control<QListView>("ListSel")->model()->rowCount(), 2);

    // The expected captions of one display row; line is the number of the line in the log, sent
    // and rcvd belong to QSLS and QSL.
    struct Row {
        const char* date;
        const char* time;
        const char* khz;
        const char* mode;
        const char* line;
        const char* sent;
        const char* rcvd;
    };
    const Row rows[] = {{"08.01.2024", "1024", "18151", "PSK31", "1", "Y", "N"},
                        {"21.01.2024", "1955", "14150", "SSB", "3", "N", "Y"}};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const QString i = QString("[%1]").arg(r);
        EXPECT_EQ(text(h, "qsodate" + i), rows[r].date);
        EXPECT_EQ(text(h, "qsotime" + i), rows[r].time);
        EXPECT_EQ(text(h, "qsoband" + i), rows[r].khz);
        EXPECT_EQ(text(h, "qsomode" + i), rows[r].mode);
        EXPECT_EQ(text(h, "qsoindex" + i), rows[r].line);
        EXPECT_EQ(text(h, "QSLS" + i), rows[r].sent);
        EXPECT_EQ(text(h, "QSL" + i), rows[r].rcvd);
        EXPECT_TRUE(h.control("QSLS" + i)->isVisible());
        EXPECT_TRUE(h.control("QSL" + i)->isVisible());
        EXPECT_EQ(back(h, "QSLS" + i), QString(rows[r].sent) == "Y" ? kYes : kNo);
        EXPECT_EQ(back(h, "QSL" + i), QString(rows[r].rcvd) == "Y" ? kYes : kNo);
    }
    // Two hits fill rows 0 and 1; row 2 is the first that must stay blank, with its QSL field
    // hidden.
    EXPECT_EQ(text(h, "qsodate[2]"), "");
    EXPECT_FALSE(h.control("QSL[2]")->isVisible());
}

TEST(EndToEnd, BandFilterSearchesTheSelectedCallAgain) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    auto* calls = h.control<QListView>("callslist");
    // Row 1 of the calls list is Q1ABC, the only call with two QSOs, which the status below
    // confirms. The click goes to the viewport because that is the widget a list view draws its
    // items in and visualRect is measured in.
    QTest::mouseClick(calls->viewport(), Qt::LeftButton, {}, calls->visualRect(calls->model()->index(1, 0)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(h, "userinfo") == " 2 QSO found"; }, 2000));
    EXPECT_FALSE(h.control("Line2")->isVisible());

    h.window->menuItem("band[5]")->trigger();  // 20m
    EXPECT_EQ(text(h, "userinfo"), "");        // cleared at once, searched at the next poll
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(h, "userinfo") == " 1 QSO found"; }, 2000));
    EXPECT_EQ(text(h, "qsoindex[0]"), "3");
    // With a band chosen, Line2 takes the place of Line1.
    EXPECT_TRUE(h.control("Line2")->isVisible());
    EXPECT_FALSE(h.control("Line1")->isVisible());
}

TEST(EndToEnd, StatusWithoutResultBlinks) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    // The only K1XX QSO is on 7026 kHz, so with the 20m filter set first the search finds nothing.
    h.window->menuItem("band[5]")->trigger();  // 20m
    typeAndWait(h, "K1XX");
    EXPECT_EQ(text(h, "userinfo"), "NO 20m QSO");
    // The blink may be in either phase here, so the test compares with the colour it happens to
    // see and waits for any other.
    const QColor first = h.control("userinfo")->palette().color(QPalette::WindowText);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return h.control("userinfo")->palette().color(QPalette::WindowText) != first; }, 2000));
}

TEST(EndToEnd, TickAndSaveStampTheLog) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    typeAndWait(h, "Q1ABC");
    QTest::mouseClick(h.control("qslflag[0]"), Qt::LeftButton);   // card from line 1 received
    QTest::mouseClick(h.control("qslsflag[1]"), Qt::LeftButton);  // card for line 3 sent
    // Checks that the clicks reached the program's state, so that a wrong log below points to the
    // save.
    EXPECT_TRUE(h.ctx.win.qslflag[0].ticked);
    EXPECT_TRUE(h.ctx.win.qslsflag[1].ticked);
    QTest::mouseClick(h.control("SaveButton"), Qt::LeftButton);

    EXPECT_TRUE(h.messages.shown.empty());
    // The whole file is compared, which also proves that the K1XX line and the dates already there
    // are untouched. The fifth field is the sent date, the sixth the received date; both new
    // stamps are 20050314.
    EXPECT_EQ(testing::readFile(h.path("MixW2.log")),
              testing::crlf({
                  "DL0PEL;Q1ABC;202401081024;202401081026;20240108;20050314;18151100;599;599;PSK31;Anna;;;",
                  "DL0PEL;K1XX;202401091100;202401091105;;;7026000;599;599;CW;Bob;;;",
                  "DL0PEL;Q1ABC;202401211955;202401211959;20050314;20240416;14150500;59;59;SSB;Ivan;;;",
              }));
    // The display is cleared after the save, the view with it.
    EXPECT_EQ(h.input()->text(), "");
    EXPECT_EQ(text(h, "qsodate[0]"), "");
    EXPECT_FALSE(h.control<QCheckBox>("qslflag[0]")->isChecked());
    // Not only the labels but also the list of hits is emptied.
    EXPECT_EQ(h.control<QListView>("ListSel")->model()->rowCount(), 0);
}

// "Undo Last Save" is enabled once a save left stamps to take back; its question names the
// QSOs, No leaves the log, Yes gives back the log as it was and disables the item again.
TEST(EndToEnd, UndoLastSaveAsksThenTakesTheStampsBack) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    QAction* undo = h.window->menuItem("UndoLastSave");
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    typeAndWait(h, "Q1ABC");
    QTest::mouseClick(h.control("qslflag[0]"), Qt::LeftButton);
    QTest::mouseClick(h.control("SaveButton"), Qt::LeftButton);
    ASSERT_TRUE(h.messages.shown.empty());
    // Without a changed log the comparison after the undo would pass even if nothing had been
    // taken back.
    ASSERT_NE(testing::readFile(h.path("MixW2.log")), testing::kThreeQsoLog);
    EXPECT_TRUE(undo->isEnabled());

    h.messages.answerYes = false;
    undo->trigger();
    // The save showed no message, so the single entry must be the undo question.
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_TRUE(h.messages.shown[0].question);
    EXPECT_EQ(h.messages.shown[0].title, "Undo Last Save");
    EXPECT_NE(h.messages.shown[0].text.find("Q1ABC  08.01.2024  17m  QSL received"), std::string::npos)
        << h.messages.shown[0].text;
    EXPECT_TRUE(undo->isEnabled());

    h.messages.answerYes = true;
    undo->trigger();
    EXPECT_EQ(testing::readFile(h.path("MixW2.log")), testing::kThreeQsoLog);
    EXPECT_FALSE(undo->isEnabled());
    typeAndWait(h, "Q1ABC");
    // Searching again shows that the received mark is gone from the display as well as from the
    // file.
    EXPECT_EQ(text(h, "QSL[0]"), "N");
}

TEST(EndToEnd, SaveWithNothingShownRefuses) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    const std::string before = testing::readFile(h.path("MixW2.log"));
    QTest::mouseClick(h.control("SaveButton"), Qt::LeftButton);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, "Wrong selection, nothing to save!");
    EXPECT_EQ(testing::readFile(h.path("MixW2.log")), before);
}

TEST(EndToEnd, AnotherLogFromTheLogFileList) {
    UiHarness h(testing::kThreeQsoLog);
    // Written before the window is shown; together with MixW2.log it makes the two names expected
    // in the list.
    testing::writeFile(h.path("contest.log"), testing::crlf({"DL0XX;W1AW;202401011200;;;;14074000;;;FT8;"}));
    h.show();
    const QString title = h.window->windowTitle();
    QAction* item = h.window->menuItem("SelLogFile");
    item->trigger();
    auto* list = h.control<QListView>("ListOfLogfiles");
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(item->text(), "Close List of Logfiles");
    // Shown, it covers the "Log File" heading and the log name.
    EXPECT_TRUE(list->geometry().contains(h.control("Label19")->geometry()));
    EXPECT_TRUE(list->geometry().contains(h.control("DispFilename")->geometry()));
    ASSERT_EQ(list->model()->rowCount(), 2);
    // Looks the name up by its text, so the order of the list doesn't matter. When nothing
    // matches, value(0) gives an invalid index, which the assertion below catches.
    const QModelIndex contest =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, "contest.log").value(0);
    ASSERT_TRUE(contest.isValid());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(contest).center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(item->text(), "Select Logfile");
    EXPECT_EQ(text(h, "Label18"), "contest.log");
    // Label18 shows the full file name, DispFilename the name without its extension.
    EXPECT_EQ(text(h, "DispFilename"), "contest");
    EXPECT_EQ(text(h, "loginfo"), " 1 entries");
    auto* calls = h.control<QListView>("callslist");
    ASSERT_EQ(calls->model()->rowCount(), 1);
    EXPECT_EQ(calls->model()->index(0, 0).data().toString(), "W1AW");
    EXPECT_EQ(h.window->windowTitle(), title);  // composed at start-up only

    // Opened and closed again from the menu.
    item->trigger();
    EXPECT_TRUE(list->isVisible());
    item->trigger();
    EXPECT_FALSE(list->isVisible());
}

TEST(EndToEnd, DeleteBackupsKeepsTheMarker) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    h.window->menuItem("ShowBackup")->trigger();
    h.window->menuItem("DelBakFiles")->trigger();
    EXPECT_TRUE(h.messages.shown.empty());
    // The open backup list shows the folder as it was when it opened.
    auto* shown = qobject_cast<QListView*>(h.window->backupFiles()->control("BackupDir"));
    EXPECT_EQ(shown->model()->rowCount(), 2);
    h.window->backupFiles()->close();
    // A deferred deletion otherwise waits for the event loop, which doesn't run between these
    // calls. Sending it now gets rid of the closed window, so the next ShowBackup builds a list
    // from the folder as it is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    h.window->menuItem("ShowBackup")->trigger();
    auto* fresh = qobject_cast<QListView*>(h.window->backupFiles()->control("BackupDir"));
    ASSERT_EQ(fresh->model()->rowCount(), 1);
    EXPECT_EQ(fresh->model()->index(0, 0).data().toString(), "sysdat.dat");
}

// Names come from the file system and are shown as it writes them; calls come from the log
// and are shown as Windows-1252.
TEST(EndToEnd, FileNamesAndLogTextsKeepTheirLetters) {
    UiHarness h(testing::kThreeQsoLog);
    // A hex escape takes in every hex digit that follows; the r after \xBC ends it, so the bytes
    // come out as meant.
    const std::string name = "J\xC3\xBCrgen.log";  // "Jürgen.log" as the file system writes it
    // \xC4\xD6 are Ä and Ö in Windows-1252 but no valid UTF-8, so reading the log with the file
    // name's encoding would garble the call.
    testing::writeFile(h.path(name), testing::crlf({"DL0XX;DL1\xC4\xD6;202401011200;;;;14074000;;;FT8;"}));
    h.show();
    h.window->menuItem("SelLogFile")->trigger();
    auto* list = h.control<QListView>("ListOfLogfiles");
    const QModelIndex shown =
        list->model()
            ->match(list->model()->index(0, 0), Qt::DisplayRole, QString::fromUtf8("J\u00FCrgen.log"))
            .value(0);
    ASSERT_TRUE(shown.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(shown).center());
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_EQ(text(h, "Label18"), QString::fromUtf8("J\u00FCrgen.log"));
    EXPECT_EQ(text(h, "DispFilename"), QString::fromUtf8("J\u00FCrgen"));
    auto* calls = h.control<QListView>("callslist");
    ASSERT_EQ(calls->model()->rowCount(), 1);
    EXPECT_EQ(calls->model()->index(0, 0).data().toString(), QString::fromUtf8("DL1\u00C4\u00D6"));
}

}  // namespace
}  // namespace pelmar
