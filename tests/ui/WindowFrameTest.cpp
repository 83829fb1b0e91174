#include <gtest/gtest.h>

#include "UiSupport.h"
#include "ui/DesignWindow.h"

namespace pelmar {
namespace {

using testing::UiHarness;

// A window manager may offer minimise and maximise on a fixed dialog frame all the same.
// The main window and the Liability and backup windows have no task-bar entry to come back
// from, so a minimised one is restored; a maximised one keeps its fixed size.
TEST(WindowFrame, FixedWindowsStayReachableAndKeepTheirSize) {
    struct Case {
        const char* name;
        void (QWidget::*request)();
    };
    const std::vector<Case> cases = {
        {"minimised", &QWidget::showMinimized},
        {"maximised", &QWidget::showMaximized},
        {"fullScreen", &QWidget::showFullScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiHarness h(testing::kThreeQsoLog);
        h.show();
        h.window->menuItem("Remark")->trigger();
        h.window->menuItem("ShowBackup")->trigger();
        for (QWidget* w :
             std::initializer_list<QWidget*>{h.window.get(), h.window->limits(), h.window->backupFiles()}) {
            SCOPED_TRACE(w->objectName().toStdString());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            const QSize size = w->size();
            (w->*c.request)();
            EXPECT_TRUE(QTest::qWaitFor([&] { return w->windowState() == Qt::WindowNoState; }, 1000));
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->size(), size);
        }
    }
}

// The About window is an ordinary one: it may be minimised and maximised.
TEST(WindowFrame, AboutWindowMayBeMinimisedAndMaximised) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    h.window->menuItem("Appl_Ident")->trigger();
    ui::DesignWindow* about = h.window->autorInfo();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    about->showMaximized();
    QTest::qWait(50);
    EXPECT_TRUE(about->isMaximized());
    about->showMinimized();
    QTest::qWait(50);
    EXPECT_TRUE(about->isMinimized());
}

}  // namespace
}  // namespace pelmar
