#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "core/Context.h"
#include "logfiles/StartUp.h"
#include "ui/DesignBuilder.h"
#include "ui/MainWindow.h"
#include "ui/QtMessageBoxes.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    pelmar::ui::useDesignStyle();
    // The application folder: the one optional argument, else the folder that holds the program.
    QStringList args = app.arguments();
    QString folder = args.size() > 1 ? args.at(1) : QCoreApplication::applicationDirPath();
    if (args.size() > 2 || !QFileInfo(folder).isDir()) {
        QMessageBox::information(nullptr, "System Error Information",
                                 "Usage: pelmar [folder]\nThe folder must exist and hold the log.");
        return 2;
    }
    std::filesystem::path appFolder(QDir(folder).absolutePath().toStdU16String());

    pelmar::ui::QtMessageBoxes messages;
    pelmar::SystemClock clock;
    pelmar::Files files;
    pelmar::Context ctx(appFolder, messages, clock, files);
    pelmar::Start_Up(ctx);

    pelmar::ui::MainWindow window(ctx);
    messages.beforeShow = [&window] { window.refresh(); };
    window.show();
    return app.exec();
}
