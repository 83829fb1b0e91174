#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "AccessibleEvents.h"
#include "UiSupport.h"
#include "ui/Announcer.h"
#include "ui/AwardWindow.h"
#include "ui/DesignWindow.h"
#include "ui/LabelsWindow.h"
#include "ui/WorklistWindow.h"

namespace pelmar {
namespace {

using testing::UiHarness;

QAccessibleInterface* accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
QString nameOf(QObject* o) { return accessible(o)->text(QAccessible::Name); }
QString descriptionOf(QObject* o) { return accessible(o)->text(QAccessible::Description); }

bool searched(const UiHarness& h, const std::string& status) {
    return QTest::qWaitFor([&] { return h.ctx.win.userinfo.caption == status; }, 2000);
}

// What the announcer said last, once the model has said something new.
QString spokenAfter(UiHarness& h, std::uint64_t said) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.ctx.win.announcement.said > said; }, 3000));
    return h.window->announcer()->words();
}

// About, Liability and the backup list, open beside the main window.
void openSecondaryWindows(UiHarness& h) {
    for (const char* item : {"Appl_Ident", "Remark", "ShowBackup"}) h.window->menuItem(item)->trigger();
}

// The worklist, the award window and the labels of the worklist's QSOs, each a window of
// its own beside the main window.
std::vector<QWidget*> openQslWindows(UiHarness& h) {
    ui::WorklistWindow* worklist = h.window->openWorklist();
    QWidget* awards = h.window->openAwards();
    worklist->findChild<QAction*>("LabelsShown")->trigger();
    return {worklist, awards, worklist->findChild<ui::LabelsWindow*>()};
}

// Every control that takes the focus, in every window, has a name a screen reader can say.
TEST(Accessibility, EveryFocusableControlNamed) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    openSecondaryWindows(h);
    std::vector<QWidget*> windows = {h.window.get(), h.window->backupFiles(), h.window->autorInfo(),
                                     h.window->limits()};
    for (QWidget* w : openQslWindows(h)) windows.push_back(w);
    for (QWidget* window : windows) {
        ASSERT_NE(window, nullptr);
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_FALSE(nameOf(window).trimmed().isEmpty());
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::NoFocus || qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w)) continue;
            if (w->focusProxy() || !w->parentWidget() || w->parentWidget()->inherits("QAbstractScrollArea")) continue;
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_FALSE(nameOf(w).trimmed().isEmpty());
        }
    }
    // The menu bars' items too, but for the main window's blank spacer, which the keys pass by.
    std::vector<QMenuBar*> bars;
    for (QWidget* window : windows) {
        for (QMenuBar* bar : window->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly)) bars.push_back(bar);
    }
    ASSERT_EQ(bars.size(), 2u);  // the main window's and the worklist's
    for (QMenuBar* bar : bars) {
        for (QAction* a : bar->actions()) {
            if (a->objectName() == "dummy") {
                EXPECT_FALSE(a->isEnabled());
                continue;
            }
            SCOPED_TRACE(a->text().toStdString());
            EXPECT_FALSE(a->text().trimmed().isEmpty());
            // An open menu is a window of its own, named as its entry.
            if (a->menu()) {
                EXPECT_EQ(nameOf(a->menu()), QString(a->text()).remove('&'));
            }
        }
    }
    for (const char* name : {"inputfield", "callslist", "ListSel", "ListOfLogfiles"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(nameOf(h.control(name)).isEmpty());
    }
    EXPECT_EQ(nameOf(h.input()), "Call sign");
    EXPECT_EQ(nameOf(h.control("callslist")), "List of Calls");
}

// The grid's boxes are named from the rows they stand in, and follow the model after a
// search, a save and a new search.
TEST(Accessibility, SearchedGridNamesItsQsos) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    EXPECT_EQ(nameOf(h.control("qslflag[0]")), "QSL received, row 1 empty");
    testing::typeText(h.input(), "q1abc");
    ASSERT_TRUE(searched(h, " 2 QSO found"));
    EXPECT_EQ(nameOf(h.control("qslflag[0]")),
              "QSL received, Q1ABC, 08.01.2024, 10:24, 18151 kHz, PSK31, line 1, not yet received");
    EXPECT_EQ(nameOf(h.control("qslsflag[0]")),
              "QSL sent, Q1ABC, 08.01.2024, 10:24, 18151 kHz, PSK31, line 1, already sent");
    EXPECT_EQ(nameOf(h.control("qslflag[1]")),
              "QSL received, Q1ABC, 21.01.2024, 19:55, 14150 kHz, SSB, line 3, already received");
    EXPECT_EQ(nameOf(h.control("qslsflag[2]")), "QSL sent, row 3 empty");
    // A box whose field is set says why it cannot be ticked; the others say nothing more.
    EXPECT_TRUE(descriptionOf(h.control("qslflag[1]")).contains("cannot be ticked"));
    EXPECT_TRUE(descriptionOf(h.control("qslsflag[0]")).contains("cannot be ticked"));
    EXPECT_TRUE(descriptionOf(h.control("qslflag[0]")).isEmpty());

    // Saved, the grid is empty again, and so are the names.
    QTest::mouseClick(h.control("qslflag[0]"), Qt::LeftButton);
    QTest::keyClick(h.window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(nameOf(h.control("qslflag[0]")), "QSL received, row 1 empty");
    testing::typeText(h.input(), "q1abc");
    ASSERT_TRUE(searched(h, " 2 QSO found"));
    EXPECT_TRUE(nameOf(h.control("qslflag[0]")).endsWith("line 1, already received"));
}

// One announcement for each result, in the program's words: a search once it has settled
// (not the passing results of a call being typed), a save, an undo, a filter that left
// nothing to search, a tick taken back.
TEST(Accessibility, EachResultAnnounced) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    std::vector<std::string> said;
    std::uint64_t count = 0;
    auto record = [&] {
        if (h.ctx.win.announcement.said != count) said.push_back(h.ctx.win.announcement.text);
        count = h.ctx.win.announcement.said;
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, record);
    watch.start(10);

    // Typed at the pace of a fast typist: every key is polled, only the end is spoken.
    for (QChar c : QString("q1abc")) {
        testing::typeText(h.input(), QString(c));
        QTest::qWait(210);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, 2000));
    QTest::qWait(700);
    EXPECT_EQ(said, (std::vector<std::string>{"Q1ABC: 2 QSO found, 1 confirmed"}));
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // The input box carries it too, read with the box.
    EXPECT_EQ(descriptionOf(h.input()), "Q1ABC: 2 QSO found, 1 confirmed");
#endif

    said.clear();
    QTest::mouseClick(h.control("qslflag[1]"), Qt::LeftButton);  // its QSL is received already
    EXPECT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, 2000));
    EXPECT_EQ(said, (std::vector<std::string>{"Not ticked: already received on line 3."}));

    said.clear();
    QTest::mouseClick(h.control("qslflag[0]"), Qt::LeftButton);
    QTest::keyClick(h.window.get(), Qt::Key_S, Qt::ControlModifier);
    record();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("Saved: 1 QSL received stamped ", 0), 0u) << said[0];
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    EXPECT_EQ(descriptionOf(h.input()).toStdString(), said[0]);  // the last result spoken
#endif

    said.clear();
    QTest::keyClick(h.window.get(), Qt::Key_Z, Qt::ControlModifier);
    record();
    EXPECT_EQ(said, (std::vector<std::string>{"Last save undone: 1 stamp taken back."}));

    said.clear();
    h.window->menuItem("band[5]")->trigger();  // no call selected in the List of Calls
    record();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("Filter 20m.", 0), 0u) << said[0];
    watch.stop();

    // A notification speaks, wherever the focus is, and reads as one.
    h.control("qslflag[3]")->setFocus();
    const std::uint64_t before = h.ctx.win.announcement.said;
    QTest::keyClick(h.window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(spokenAfter(h, before), "Screen cleared.");
    QAccessibleInterface* notification = accessible(h.window->announcer());
    EXPECT_EQ(notification->role(), QAccessible::Notification);
    EXPECT_EQ(notification->text(QAccessible::Name), "Screen cleared.");
}

// What the platform's bridge is handed for a result: the words in the form it speaks. An
// announcement on newer Qt; before it, a notification named with them (which AT-SPI speaks as
// it shows), on Windows also as a changed value (which UI Automation raises as its
// notification event), and the words as the call box's description.
TEST(Accessibility, ResultReachesThePlatformBridge) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    h.control("qslflag[3]")->setFocus();
    testing::AccessibleEvents events;
    QTest::keyClick(h.window.get(), Qt::Key_L, Qt::ControlModifier);

    const QString words = "Screen cleared.";
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    const std::vector<testing::AccessibleEvent> expected = {
        {QAccessible::Announcement, "announcer", QAccessible::Notification, words}};
#else
    std::vector<testing::AccessibleEvent> expected = {
        {QAccessible::DescriptionChanged, "inputfield", QAccessible::EditableText, words},
        {QAccessible::NameChanged, "announcer", QAccessible::Notification, words}};
#ifdef Q_OS_WIN
    expected.push_back({QAccessible::ValueChanged, "announcer", QAccessible::Notification, words});
#endif
#endif
    const std::vector<testing::AccessibleEvent> seen = events.carrying(words);
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].type, expected[i].type);
        EXPECT_EQ(seen[i].object.toStdString(), expected[i].object.toStdString());
        EXPECT_EQ(seen[i].role, expected[i].role);
        EXPECT_EQ(seen[i].text.toStdString(), expected[i].text.toStdString());
    }
}

// Every command on a key; Alt with a letter never types into the call box.
TEST(Accessibility, ShortcutsAct) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    QWidget* input = h.input();
    testing::typeText(input, "q1abc");
    ASSERT_TRUE(searched(h, " 2 QSO found"));

    QTest::keyClick(input, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(h.input()->text(), "q1abc");

    // Ctrl+L clears the screen; Ctrl+S with nothing shown says so; Ctrl+Z asks about the undo.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(h.input()->text(), "");
    h.messages.shown.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, "Wrong selection, nothing to save!");
    testing::typeText(h.input(), "q1abc");
    ASSERT_TRUE(searched(h, " 2 QSO found"));
    QTest::mouseClick(h.control("qslflag[0]"), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), h.input());
    h.messages.shown.clear();
    h.messages.answerYes = false;
    QTest::keyClick(h.input(), Qt::Key_Z, Qt::ControlModifier);  // not the box's own undo
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_TRUE(h.messages.shown[0].question);

    // The log-file list opens with the focus in it; Alt+L again closes it.
    QTest::keyClick(h.input(), Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), h.control("ListOfLogfiles"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    EXPECT_FALSE(h.control("ListOfLogfiles")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), h.input());

    // Alt+D opens the Data menu at its first item; from there the arrow keys go on to
    // "Select Logfile" and "Select Band", past the blank spacer.
    QTest::keyClick(h.input(), Qt::Key_D, Qt::AltModifier);
    QMenu* dataMenu = h.window->menuItem("Data")->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dataMenu->isVisible(); }, 1000));
    EXPECT_EQ(dataMenu->activeAction(), h.window->menuItem("ShowBackup"));
    QTest::keyClick(dataMenu, Qt::Key_Right);
    QTest::keyClick(h.window->menuBar(), Qt::Key_Right);
    EXPECT_EQ(h.window->menuBar()->activeAction(), h.window->menuItem("SelBand"));
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : h.window->menuBar(),
                    Qt::Key_Escape);
}

// The secondary windows are dialogs whose text a screen reader reads; the backup list's
// heading labels its list.
TEST(Accessibility, SecondaryWindowsReadAsDialogs) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    openSecondaryWindows(h);
    struct Case {
        const char* name;
        QWidget* window;
        const char* says;
    };
    const Case cases[] = {
        {"about", h.window->autorInfo(), "registring of sent and received QSL in the log of MixW2."},
        {"liability", h.window->limits(), "of the software. The user takes the\nresponsibility without reservation."},
        {"backupList", h.window->backupFiles(), "Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.window, nullptr);
        EXPECT_EQ(accessible(c.window)->role(), QAccessible::Dialog);
        EXPECT_TRUE(descriptionOf(c.window).contains(c.says)) << descriptionOf(c.window).toStdString();
    }
    auto* backups = static_cast<ui::DesignWindow*>(h.window->backupFiles());
    QAccessibleInterface* list = accessible(backups->control("BackupDir"));
    EXPECT_EQ(list->text(QAccessible::Name), "Backup files");
    const auto labelled = accessible(backups->control("Label1"))->relations(QAccessible::Labelled);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled[0].first->object(), backups->control("BackupDir"));
}

}  // namespace
}  // namespace pelmar
