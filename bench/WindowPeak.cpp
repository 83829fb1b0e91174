// pelmar_window_peak FOLDER TEXT: opens the main window on the log in FOLDER, types TEXT
// into the input box as keys, waits until the poll has filled the lists and the view has
// laid them out, and prints the process's peak resident memory in MB. Run it on the
// offscreen platform (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdio>

#include "PeakMemory.h"
#include "commands/Events.h"
#include "commands/StartUp.h"
#include "core/Context.h"
#include "platform/Memory.h"
#include "testing/RecordingMessageBoxes.h"
#include "ui/DesignBuilder.h"
#include "ui/MainWindow.h"

namespace {

// Long enough for the poll's timer and every batch of the view's layout.
constexpr int kSettleMs = 2000;

void processEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char* argv[]) {
    pelmar::keepBigBlocksApart();
    QApplication app(argc, argv);
    pelmar::ui::useDesignStyle();
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: pelmar_window_peak FOLDER TEXT\n");
        return 2;
    }
    pelmar::testing::RecordingMessageBoxes messages;
    pelmar::SystemClock clock;
    pelmar::Files files;
    pelmar::Context ctx(QDir(args.at(1)).absolutePath().toStdU16String(), messages, clock, files);
    pelmar::connectSelectionHandlers(ctx);
    pelmar::startUp(ctx);

    pelmar::ui::MainWindow window(ctx);
    window.show();
    processEventsFor(100);
    auto* input = static_cast<QLineEdit*>(window.control("inputfield"));
    input->setFocus();
    for (const QChar c : args.at(2)) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(input, &press);
        QCoreApplication::sendEvent(input, &release);
    }
    processEventsFor(kSettleMs);
    for (const auto& shown : messages.shown) std::fprintf(stderr, "message: %s\n", shown.text.c_str());
    if (ctx.state.lastinput != args.at(2).toStdString() || ctx.win.ListSel.count() == 0) {
        std::fprintf(stderr, "the poll did not run on %s\n", qPrintable(args.at(2)));
        return 1;
    }
    std::printf("%.1f\n", pelmar::bench::peakResidentMb());
    return 0;
}
