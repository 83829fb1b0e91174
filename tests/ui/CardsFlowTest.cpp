#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <memory>
#include <set>

#include "UiSupport.h"
#include "core/LogLine.h"
#include "ui/LabelsWindow.h"
#include "ui/WorklistWindow.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::readFile;
using testing::UiHarness;

// A log of 400 QSOs with 90 stations, each card sent or received at random (seeded). Not by
// std::mt19937: with one of its own in this program, the static Qt of the Windows build
// crashed under Wine in its own random numbers, before any test ran.
std::vector<std::string> generatedLog() {
    std::uint32_t seed = 23;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const char* modes[] = {"SSB", "CW", "FT8", "PSK31", "RTTY"};
    const char* hertz[] = {"3650000", "7030000", "14074000", "21300000", "28074000"};
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i) {
        const int day = 1 + i % 28, hour = i % 24;
        char when[16];
        std::snprintf(when, sizeof when, "202403%02d%02d%02d", day, hour, i % 60);
        const bool sent = random() % 3 == 0, received = random() % 2 == 0;
        lines.push_back("DL0PEL;DK" + std::to_string(random() % 90) + "AB;" + when + ";" + when + ";" +
                        (sent ? "20240401" : "") + ";" + (received ? "20240405" : "") + ";" + hertz[i % 5] +
                        ";599;599;" + modes[i % 5] + ";;;;");
    }
    return lines;
}

// Answers the next file dialog as the operator does: the name typed into it, then Enter.
// One that never shows is left after some seconds, and the test fails on what is missing.
void typeIntoNextFileDialog(const QString& path) {
    auto* timer = new QTimer;
    auto looks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, looks, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        const bool ready = dialog && dialog->isVisible() && QApplication::activeWindow() == dialog;
        if (dialog && dialog->isVisible() && !ready) dialog->activateWindow();  // as a window manager would
        if (!ready && ++*looks < 500) return;
        timer->stop();
        timer->deleteLater();
        if (!ready) {
            if (dialog) dialog->reject();
            return;
        }
        QWidget* name = QApplication::focusWidget();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    timer->start(20);
}

template <class T>
T* topLevel() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    }
    return nullptr;
}

void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, key, mods); }

// The off-screen platform gives a window shown or left by a dialog no activation of its own,
// as a window manager does.
bool activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 2000);
}

// From the worklist, by keyboard: the QSOs received and not answered become an ADIF file and
// a PDF sheet of labels, one save marks them sent, and Undo Last Save takes it back.
TEST(CardsFlow, ReceivedNotAnsweredBecomeLabelsAdifAndOneUndoneSave) {
    const std::vector<std::string> log = generatedLog();
    UiHarness h(crlf(log));
    h.ctx.state.usercall = "DL0PEL";
    h.show();
    std::vector<int> wanted;  // line numbers
    std::set<std::string> calls;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (field(log[i], 5).empty() && !field(log[i], 6).empty()) {
            wanted.push_back(static_cast<int>(i + 1));
            calls.insert(std::string(field(log[i], 2)));
        }
    }
    ASSERT_GT(wanted.size(), 50u);

    press(h.window.get(), Qt::Key_F7);
    ui::WorklistWindow* list = h.window->worklist();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    press(list, Qt::Key_W, Qt::AltModifier);  // "Show:"
    auto* need = list->findChild<QComboBox*>("WorklistNeed");
    ASSERT_EQ(QApplication::focusWidget(), need);
    press(need, Qt::Key_Down);
    press(need, Qt::Key_Down);
    ASSERT_EQ(need->currentText(), "Received, not answered");
    ASSERT_EQ(list->shownRows().size(), wanted.size());

    press(list->table(), Qt::Key_P, Qt::ControlModifier);
    ui::LabelsWindow* labels = topLevel<ui::LabelsWindow>();
    ASSERT_NE(labels, nullptr);
    ASSERT_TRUE(activate(labels));
    EXPECT_EQ(labels->qsos().size(), wanted.size());

    // The ADIF file first: the QSOs queued for their cards.
    const QString adif = QString::fromStdString(h.path("cards.adi").string());
    typeIntoNextFileDialog(adif);
    press(labels, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels->status().contains("written to"); }, 5000))
        << labels->status().toStdString() << " | " << (h.messages.shown.empty() ? "" : h.messages.shown.back().text)
        << " | "
        << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none")
        << " | " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    const std::string adi = readFile(h.path("cards.adi"));
    std::size_t records = 0, queued = 0;
    for (std::size_t at = 0; (at = adi.find("<EOR>", at)) != std::string::npos; ++at) ++records;
    for (std::size_t at = 0; (at = adi.find("<QSL_SENT:1>Q", at)) != std::string::npos; ++at) ++queued;
    EXPECT_EQ(records, wanted.size());
    EXPECT_EQ(queued, wanted.size());

    // Then the labels; the question that follows is answered Yes.
    const QString pdf = QString::fromStdString(h.path("cards.pdf").string());
    typeIntoNextFileDialog(pdf);
    ASSERT_TRUE(activate(labels));
    press(labels, Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels->status().contains("marked sent"); }, 10000))
        << labels->status().toStdString();
    ASSERT_FALSE(h.messages.shown.empty());
    EXPECT_EQ(h.messages.shown.back().text, "Mark these " + std::to_string(wanted.size()) + " QSOs as sent today?");

    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(20000));
        const std::string words = text.readAllStandardOutput().toStdString();
        for (const std::string& call : calls) EXPECT_NE(words.find(call), std::string::npos) << call;
        EXPECT_EQ(words.find("PSE QSL"), std::string::npos);  // every card answers one
    }
    if (!QStandardPaths::findExecutable("pdftoppm").isEmpty()) {
        const QString png = QString::fromStdString(h.path("page").string());
        ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "30", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, png}),
                  0);
        const QImage page(png + ".png");
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
        EXPECT_GT(dark, 500);
    }

    std::vector<std::string> marked = log;
    for (int n : wanted) {
        std::string& l = marked[static_cast<std::size_t>(n - 1)];
        l.insert(separatorPos(l, 4) + 1, "20050314");
    }
    EXPECT_EQ(readFile(h.path("MixW2.log")), crlf(marked));

    // Closed by Escape, both; Undo Last Save in the main window takes the one save back.
    ASSERT_TRUE(activate(labels));
    press(labels, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return topLevel<ui::LabelsWindow>() == nullptr; }, 2000));
    ASSERT_TRUE(activate(list));
    press(list->table(), Qt::Key_Escape);
    ASSERT_TRUE(activate(h.window.get()));
    const std::size_t boxes = h.messages.shown.size();
    press(h.window.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(h.messages.shown.size(), boxes + 1);
    EXPECT_TRUE(h.messages.shown.back().question);
    EXPECT_EQ(readFile(h.path("MixW2.log")), crlf(log));
}

// Ctrl+Shift+P takes the selected rows only; with none selected there are no cards to make.
TEST(CardsFlow, LabelsOfTheSelectedRows) {
    UiHarness h(crlf(generatedLog()));
    h.show();
    ui::WorklistWindow* list = h.window->openWorklist();
    ASSERT_TRUE(activate(list));
    QTableView* table = list->table();
    table->setFocus();
    table->clearSelection();
    press(table, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(topLevel<ui::LabelsWindow>(), nullptr);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, "There are no QSOs to make cards for.");

    table->setCurrentIndex(table->model()->index(0, 0));
    press(table, Qt::Key_Down, Qt::ShiftModifier);
    press(table, Qt::Key_Down, Qt::ShiftModifier);
    press(table, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ui::LabelsWindow* labels = topLevel<ui::LabelsWindow>();
    ASSERT_NE(labels, nullptr);
    std::vector<std::int32_t> lines;
    for (const auto& q : labels->qsos()) lines.push_back(q.first);
    EXPECT_EQ(lines, (std::vector<std::int32_t>{1, 2, 3}));
    labels->close();
}

// Data / Export Log as ADIF by its key: every QSO of the log, the result spoken.
TEST(CardsFlow, WholeLogExportedFromTheDataMenu) {
    const std::vector<std::string> log = generatedLog();
    UiHarness h(crlf(log) + "\r\n");  // a blank last line is no QSO, and no note
    h.show();
    typeIntoNextFileDialog(QString::fromStdString(h.path("log.adi").string()));
    press(h.window.get(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.ctx.win.announcement.text.empty(); }, 5000));
    EXPECT_EQ(h.ctx.win.announcement.text, "400 QSOs written to " + displayPath(h.path("log.adi")));
    EXPECT_TRUE(h.messages.shown.empty());
    const std::string adi = readFile(h.path("log.adi"));
    std::size_t records = 0;
    for (std::size_t at = 0; (at = adi.find("<EOR>", at)) != std::string::npos; ++at) ++records;
    EXPECT_EQ(records, log.size());
    EXPECT_EQ(readFile(h.path("MixW2.log")), crlf(log) + "\r\n");
}

}  // namespace
}  // namespace pelmar
