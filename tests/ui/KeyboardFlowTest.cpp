#include <gtest/gtest.h>

#include <QListView>

#include "UiSupport.h"

namespace pelmar {
namespace {

using testing::UiHarness;

// Keys go where the keyboard focus is, as the operator's do.
void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
void typeKeys(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }

bool searched(const UiHarness& h, const std::string& status) {
    return QTest::qWaitFor([&] { return h.ctx.win.userinfo.caption == status; }, 2000);
}

// After Save Data, Clear Screen and a log opened from the log-file list the next call is
// typed straight away: the focus is back in the input box.
TEST(KeyboardFlow, FocusBackInTheInputBox) {
    struct Case {
        const char* name;
        std::function<void(UiHarness&)> act;
    };
    auto click = [](const char* name) {
        return [name](UiHarness& h) { QTest::mouseClick(h.control(name), Qt::LeftButton); };
    };
    const std::vector<Case> cases = {
        {"saveDataClicked", click("SaveButton")},
        {"clearScreenClicked", click("ClearButton")},
        {"clearScreenBySpace",
         [](UiHarness& h) {
             h.control("ClearButton")->setFocus();
             press(Qt::Key_Space);
         }},
        {"logOpenedFromTheList",
         [](UiHarness& h) {
             h.window->menuItem("SelLogFile")->trigger();
             auto* list = h.control<QListView>("ListOfLogfiles");
             const QModelIndex contest =
                 list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, "contest.log").value(0);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(contest).center());
             EXPECT_EQ(h.ctx.state.logname, "contest.log");
         }},
        {"currentLogChosenInTheList",
         [](UiHarness& h) {
             h.window->menuItem("SelLogFile")->trigger();
             auto* list = h.control<QListView>("ListOfLogfiles");
             list->setFocus();
             press(Qt::Key_Down);  // the first name, MixW2.log, only closes the list
             EXPECT_FALSE(list->isVisible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiHarness h(testing::kThreeQsoLog);
        testing::writeFile(h.path("contest.log"), testing::crlf({"DL0XX;W1AW;202401011200;;;;14074000;;;FT8;"}));
        h.show();
        c.act(h);
        EXPECT_EQ(QApplication::focusWidget(), h.input());
        typeKeys("w1");
        EXPECT_EQ(h.ctx.win.inputfield.text, "w1");
    }
}

// A stack of cards worked from the keyboard alone: type, Tab, Space, ..., Save, next call.
TEST(KeyboardFlow, StackOfCardsWithoutTheMouse) {
    UiHarness h(testing::kThreeQsoLog);
    h.show();
    ASSERT_EQ(QApplication::focusWidget(), h.input());
    typeKeys("q1abc");
    ASSERT_TRUE(searched(h, " 2 QSO found"));
    press(Qt::Key_Tab);  // qslflag[0]: the card for line 1 arrived
    EXPECT_EQ(QApplication::focusWidget(), h.control("qslflag[0]"));
    press(Qt::Key_Space);
    EXPECT_TRUE(h.ctx.win.qslflag[0].ticked);
    for (int i = 1; i <= 10; ++i) press(Qt::Key_Tab);  // qslflag[1] to [9], then Save Data
    EXPECT_EQ(QApplication::focusWidget(), h.control("SaveButton"));
    press(Qt::Key_Space);
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_EQ(testing::readFile(h.path("MixW2.log")),
              testing::crlf({
                  "DL0PEL;Q1ABC;202401081024;202401081026;20240108;20050314;18151100;599;599;PSK31;Anna;;;",
                  "DL0PEL;K1XX;202401091100;202401091105;;;7026000;599;599;CW;Bob;;;",
                  "DL0PEL;Q1ABC;202401211955;202401211959;;20240416;14150500;59;59;SSB;Ivan;;;",
              }));
    typeKeys("k1xx");
    EXPECT_EQ(h.input()->text(), "k1xx");
    EXPECT_TRUE(searched(h, " 1 QSO found"));
}

}  // namespace
}  // namespace pelmar
