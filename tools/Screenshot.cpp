// Renders the main window on a log folder with one station searched, as a PNG.
// Usage: pelmar_screenshot FOLDER OUTPUT.png CALL [BAND-ITEM]
// BAND-ITEM is the index of a "Select Band" item to choose before typing the call.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

#include "commands/Events.h"
#include "commands/StartUp.h"
#include "core/Context.h"
#include "testing/RecordingMessageBoxes.h"
#include "ui/DesignBuilder.h"
#include "ui/MainWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    pelmar::ui::useDesignStyle();
    const QStringList args = app.arguments();
    if (args.size() < 4 || args.size() > 5) {
        std::fprintf(stderr, "Usage: pelmar_screenshot FOLDER OUTPUT.png CALL [BAND-ITEM]\n");
        return 2;
    }
    // No one can answer a box here: each is recorded and answered Yes.
    pelmar::testing::RecordingMessageBoxes messages;
    pelmar::SystemClock clock;
    pelmar::Files files;
    pelmar::Context ctx(QDir(args.at(1)).absolutePath().toStdU16String(), messages, clock, files);
    pelmar::connectSelectionHandlers(ctx);
    pelmar::startUp(ctx);

    pelmar::ui::MainWindow window(ctx);
    window.show();
    QTest::qWait(50);
    if (args.size() == 5) window.menuItem(QString("band[%1]").arg(args.at(4)))->trigger();
    QTest::keyClicks(static_cast<QLineEdit*>(window.control("inputfield")), args.at(3));
    QTest::qWait(500);  // the poll searches within 200 ms
    for (const auto& shown : messages.shown) std::fprintf(stderr, "message: %s\n", shown.text.c_str());

    if (!window.grab().save(args.at(2))) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(QDir::toNativeSeparators(args.at(2))));
        return 1;
    }
    return 0;
}
