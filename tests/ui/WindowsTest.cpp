/*
 * Drives the secondary windows through the main window's menu items and checks how many are open,
 * their frames, the backup list and how the program ends; the last test works the real message
 * boxes. The window tests build a fresh harness, whose recorded messages stand in for real boxes.
 * The message box test has no harness: it queues each answer before the call that opens the box,
 * because that call blocks until a button is clicked.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListView>
#include <QMessageBox>
#include <QTimer>

#include "UiSupport.h"
#include "ui/DesignWindow.h"
#include "ui/QtMessageBoxes.h"

namespace pelmar {
namespace {

using testing::UiHarness;

// Each comparison adds 0 or 1 to the count. A window that is closed or hidden but not yet deleted
// is still a top-level widget, so visibility is tested as well as the name.
int openWindowsNamed(const QString& name) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->objectName() == name && w->isVisible();
    return n;
}

TEST(SecondaryWindows, AtMostOneOfEachBroughtToTheFront) {
    struct Case {
        const char* item;
        const char* window;
    };
    for (const Case& c :
         {Case{"Appl_Ident", "AutorInfo"}, Case{"Remark", "Limits"}, Case{"ShowBackup", "BackupFiles"}}) {
        SCOPED_TRACE(c.window);
        UiHarness h(testing::kThreeQsoLog);
        h.show();
        h.window->menuItem(c.item)->trigger();
        QWidget* first = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == c.window) first = w;
        }
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        // Opened without blocking the main window.
        EXPECT_FALSE(first->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        h.window->menuItem(c.item)->trigger();
        EXPECT_EQ(openWindowsNamed(c.window), 1);
        // Closed, it ends; opened again, it is made afresh.
        QPointer<QWidget> gone(first);
        first->close();
        // No event loop runs here, so the deletion that closing the window posts has to be
        // delivered by hand; otherwise the pointer would still be set at the next check. From here
        // on "first" must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull());
        h.window->menuItem(c.item)->trigger();
        EXPECT_EQ(openWindowsNamed(c.window), 1);
    }
}

TEST(SecondaryWindows, Frames) {
    UiHarness h(testing::kThreeQsoLog);
    for (const char* item : {"Appl_Ident", "Remark", "ShowBackup"}) h.window->menuItem(item)->trigger();
    // About: an ordinary, sizable window with a task-bar entry; its texts stay in place.
    ui::DesignWindow* about = h.window->autorInfo();
    // The type is compared whole under the mask. Qt::Tool contains the bit of Qt::Window, so
    // testing that bit alone would not tell the two kinds of window apart.
    EXPECT_EQ(about->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_NE(about->minimumSize(), about->maximumSize());
    const QRect label = about->control("Label3")->geometry();
    about->resize(600, 400);
    EXPECT_EQ(about->control("Label3")->geometry(), label);
    EXPECT_EQ(about->size(), QSize(600, 400));
    // Liability and the backup list: fixed, close button only, no task-bar entry.
    for (ui::DesignWindow* w : {h.window->limits(), h.window->backupFiles()}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what make a Qt window fixed.
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
        EXPECT_EQ(w->size(), w->innerArea()->size());
    }
}

TEST(SecondaryWindows, BackupListShowsTheFolderAsOpenedAndHints) {
    UiHarness h(testing::kThreeQsoLog);
    testing::writeFile(h.path("PelmarBackup") / "contest_Log_20050313_0900.bak", "x");
    // The subfolder and the hidden file are there to be left out of the list. They must exist
    // before the window opens, since the list is read then.
    std::filesystem::create_directory(h.path("PelmarBackup") / "sub");
    testing::writeHiddenFile(h.path("PelmarBackup") / ".hidden", "x");
    h.show();
    h.window->menuItem("ShowBackup")->trigger();
    auto* list = qobject_cast<QListView*>(h.window->backupFiles()->control("BackupDir"));
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int i = 0; i < list->model()->rowCount(); ++i) names << list->model()->index(i, 0).data().toString();
    // The order ignores case: by bytes "MixW2" would come before "contest", as capitals sort
    // before small letters.
    EXPECT_EQ(names, (QStringList{"contest_Log_20050313_0900.bak", "MixW2_Log_20050314_1230.bak", "sysdat.dat"}));
    EXPECT_TRUE(h.messages.shown.empty());  // opening selects nothing

    EXPECT_TRUE(QTest::qWaitForWindowActive(h.window->backupFiles()));
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport. It
    // selects row 2 and the Up key then moves to row 1; each selection gives one message, two in
    // all.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(h.messages.shown.size(), 2u);
    for (const auto& shown : h.messages.shown) {
        EXPECT_EQ(shown.text, "For delete files use 'Data' / 'Delete Backup Logfiles'");
        EXPECT_EQ(shown.title, "System Information");
        EXPECT_FALSE(shown.question);
    }
    // A backup written later shows only in a window opened afresh.
    testing::writeFile(h.path("PelmarBackup") / "later.bak", "x");
    h.window->menuItem("ShowBackup")->trigger();
    // The window was still open, so the menu item kept it and "list" stays valid; its three rows
    // do not take in the new file.
    EXPECT_EQ(list->model()->rowCount(), 3);
}

// The main window closes; an open Liability window stays; the program ends with the last window.
TEST(SecondaryWindows, ProgramEndsWithTheLastWindow) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    h.window->menuItem("Remark")->trigger();
    QPointer<QWidget> limits(h.window->limits());
    bool limitsOpenAfterMain = false;
    bool ended = false;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { ended = true; });
    // The closing is queued to run inside exec(), as only a running loop can be ended by the last
    // window closing.
    QTimer::singleShot(0, [&] {
        h.window->close();
        QTimer::singleShot(20, [&] {
            // Looked at 20 ms later, so that a program ending with the main window would have
            // shown it. In that case the flag stays false.
            limitsOpenAfterMain = limits && limits->isVisible() && !ended;
            if (limits) limits->close();
        });
    });
    // Exit code 1 makes the check for 0 fail instead of letting the test hang.
    QTimer::singleShot(3000, [] { QCoreApplication::exit(1); });  // the program did not end
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(limitsOpenAfterMain);
    EXPECT_TRUE(ended);
}

// The real boxes: plain text, the model drawn first, and the answers.
TEST(MessageBoxes, PlainTextAndAnswers) {
    ui::QtMessageBoxes boxes;
    int drawn = 0;
    boxes.beforeShow = [&] { ++drawn; };
    struct Seen {
        QMessageBox::Icon icon;
        QString text;
        QString title;
        Qt::TextFormat format;
        QList<QMessageBox::StandardButton> buttons;
        int drawnBefore;
    };
    std::vector<Seen> seen;
    auto answer = [&](QMessageBox::StandardButton button) {
        // The zero timer fires in the box's own event loop, once the box is up. "button" is copied
        // because the parameter is gone by then; the captured locals outlive the call.
        QTimer::singleShot(0, [&, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QList<QMessageBox::StandardButton> buttons;
            for (QAbstractButton* b : box->buttons()) buttons << box->standardButton(b);
            seen.push_back({box->icon(), box->text(), box->windowTitle(), box->textFormat(), buttons, drawn});
            // The click closes the box and lets the blocked call return, so everything wanted from
            // the box is recorded before it.
            box->button(button)->click();
        });
    };
    answer(QMessageBox::Ok);
    // Messages name files: their bytes are shown as the file system writes them.
    boxes.information("<b>K1XX</b>\nline \xC3\x84", "System Information");
    answer(QMessageBox::No);
    EXPECT_FALSE(boxes.askYesNo("           Are you sure?", "   Exit the nice Pelmar"));
    answer(QMessageBox::Yes);
    EXPECT_TRUE(boxes.askYesNo("           Are you sure?", "   Exit the nice Pelmar"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(seen[0].text, QString::fromUtf8("<b>K1XX</b>\nline \xC3\x84"));
    EXPECT_EQ(seen[0].format, Qt::PlainText);
    EXPECT_EQ(seen[0].buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    // The count was taken while the box was open, so 1 shows that the hook had already run. The
    // third box finds 3: one run for each box.
    EXPECT_EQ(seen[0].drawnBefore, 1);
    EXPECT_EQ(seen[1].icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen[1].title, "   Exit the nice Pelmar");
    EXPECT_EQ(seen[1].format, Qt::PlainText);
    EXPECT_EQ(seen[1].buttons.size(), 2);
    EXPECT_EQ(seen[2].drawnBefore, 3);
}

}  // namespace
}  // namespace pelmar
