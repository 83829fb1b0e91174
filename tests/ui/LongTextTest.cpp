#include <gtest/gtest.h>

#include <QListView>
#include <QMenu>
#include <QWindow>

#include "UiSupport.h"
#include "ui/ShownText.h"

namespace pelmar {
namespace {

using testing::UiHarness;

const QChar kEllipsis(0x2026);

// A text from a file is shown cut: its start, then an ellipsis, short enough to draw.
void expectCut(const QString& shown, const std::string& whole) {
    EXPECT_LT(shown.size(), 1000);
    EXPECT_TRUE(shown.endsWith(kEllipsis));
    EXPECT_TRUE(QString::fromLatin1(whole.substr(0, 1000)).startsWith(shown.chopped(1)));
}

TEST(ShownLine, CutsOnlyWhatIsTooLongToShow) {
    struct Case {
        const char* name;
        std::string bytes;
        TextSource source;
        QString shown;
    };
    const std::string atLimit(ui::kShownLength, 'A');
    const std::string longCall = std::string(ui::kShownLength, 'B') + "C";
    std::string emoji;  // four bytes, two UTF-16 units each
    for (int i = 0; i < ui::kShownLength; ++i) emoji += "\xF0\x9F\x93\xBB";
    const QString radio = QString::fromUtf8("\xF0\x9F\x93\xBB");
    const std::vector<Case> cases = {
        {"shortTextWhole", "Q1ABC", TextSource::Log, "Q1ABC"},
        {"textAtTheLimitWhole", atLimit, TextSource::Log, QString(ui::kShownLength, 'A')},
        {"longerTextCut", longCall, TextSource::Log, QString(ui::kShownLength, 'B') + kEllipsis},
        {"logBytesDecodedBeforeCutting", std::string(ui::kShownLength + 5, '\xC4'), TextSource::Log,
         QString(ui::kShownLength, QChar(0xC4)) + kEllipsis},
        // A character outside the BMP is never cut in half.
        {"noHalfCharacter", "x" + emoji, TextSource::FileSystem,
         "x" + radio.repeated(ui::kShownLength / 2 - 1) + kEllipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::shownLine(c.bytes, c.source), c.shown);
    }
}

// A last line whose field 1 is 17 MiB made a title the X server refused, and the program
// stopped at every start.
TEST(LongTexts, HugeUserCallCutInTheTitle) {
    const std::string user(17 << 20, 'U');
    UiHarness h(
        testing::crlf({"DL0PEL;Q1ABC;202401081024;;;;14074000;;;SSB;", user + ";K1XX;202401091100;;;;7026000;;;CW;"}));
    EXPECT_EQ(h.ctx.state.usercall, user);
    h.show();
    for (const QString& title : {h.window->windowTitle(), h.window->windowHandle()->title()}) {
        EXPECT_TRUE(title.startsWith("Pelmar  Add-On for MixW " + QString(13, ' ') + "Version 1.70"));
        expectCut(title.mid(title.indexOf("User: ") + 6), user);
    }
    EXPECT_TRUE(h.ctx.win.caption.ends_with("User: " + user));  // the model keeps it whole
}

// A long mode name and a long call are shown cut in the menu, the labels and the lists, and
// compared whole: a QSO whose mode is only the name's shown start is not found.
TEST(LongTexts, ShownCutComparedWhole) {
    const std::string mode(10 << 20, 'M');  // a 10 MB line in the modes file
    const std::string call = std::string(1 << 20, 'K') + "1";
    const std::string shownStart = mode.substr(0, ui::kShownLength);
    UiHarness h(testing::crlf({
                    "DL0PEL;" + call + ";202401081024;;;;14074000;;;" + mode + ";",
                    "DL0PEL;" + call + ";202401091100;;;;14074000;;;" + shownStart + ";",
                    "DL0PEL;" + call + ";202401101200;;;;14074000;;;" + mode + "M;",
                }),
                mode + "\r\nCW\r\n");
    h.show();
    QAction* item = h.window->menuItem("mode[1]");
    expectCut(item->text(), mode);
    EXPECT_EQ(h.window->menuItem("mode[2]")->text(), "CW");
    item->trigger();
    EXPECT_EQ(h.ctx.state.modefilter, mode);
    expectCut(h.control<QLabel>("ModDisplay")->text(), mode);

    auto* calls = h.control<QListView>("callslist");
    ASSERT_EQ(calls->model()->rowCount(), 3);
    expectCut(calls->model()->index(0, 0).data().toString(), call);
    QTest::mouseClick(calls->viewport(), Qt::LeftButton, {}, calls->visualRect(calls->model()->index(0, 0)).center());
    EXPECT_EQ(h.ctx.win.inputfield.text, call);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.ctx.win.userinfo.caption.empty(); }, 5000));
    EXPECT_EQ(h.ctx.win.userinfo.caption, " 1 QSO found");
    EXPECT_EQ(h.ctx.win.qsodate[0].caption, "08.01.2024");
    expectCut(h.control<QLabel>("qsomode[0]")->text(), mode);
    expectCut(h.control<QLabel>("stncall")->text(), call);
    auto* selected = h.control<QListView>("ListSel");
    ASSERT_EQ(selected->model()->rowCount(), 3);
    expectCut(selected->model()->index(2, 0).data().toString(), call);
}

}  // namespace
}  // namespace pelmar
