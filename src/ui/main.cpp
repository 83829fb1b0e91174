#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QSettings>

#include "commands/Events.h"
#include "commands/StartUp.h"
#include "core/Context.h"
#include "core/Messages.h"
#include "platform/Memory.h"
#include "ui/DesignBuilder.h"
#include "ui/LogFolder.h"
#include "ui/MainWindow.h"
#include "ui/QtMessageBoxes.h"

namespace {

// Pelmar on one folder, until the window closes (the result of the event loop) or the
// operator chooses another folder (`next`).
int runOn(const QString& folder, const QString& logName, pelmar::ui::LogFolder& folders, QString& next) {
    std::filesystem::path appFolder(QDir(folder).absolutePath().toStdU16String());
    pelmar::ui::QtMessageBoxes messages;
    pelmar::SystemClock clock;
    pelmar::Files files;
    pelmar::Context ctx(appFolder, messages, clock, files);
    ctx.programFolder = std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String());
    pelmar::connectSelectionHandlers(ctx);
    if (logName.isEmpty()) {
        pelmar::startUp(ctx);
    } else {
        pelmar::startUp(ctx, pelmar::nameOfPath(std::filesystem::path(logName.toStdU16String())));
    }

    pelmar::ui::MainWindow window(ctx);
    messages.beforeShow = [&window] { window.refresh(); };
    QObject::connect(&window, &pelmar::ui::MainWindow::chooseFolderRequested, &window, [&] {
        next = folders.chooseAnother(folder, &window);
        if (!next.isEmpty()) QCoreApplication::exit(0);
    });
    window.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    pelmar::keepBigBlocksApart();
    QApplication app(argc, argv);
    QApplication::setApplicationName("pelmar");
#ifdef PELMAR_APP_ID
    QGuiApplication::setDesktopFileName(PELMAR_APP_ID);  // the installed menu entry
#endif
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) icon.addFile(QString(":/icons/pelmar-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    pelmar::ui::useDesignStyle();

    const QStringList args = app.arguments();
    QString given = args.value(1);
    // A log file, as the menu entry hands one: its folder, with that log.
    const pelmar::ui::GivenLog log = pelmar::ui::givenLog(given);
    if (!log.folder.isEmpty()) given = log.folder;
    if (args.size() > 2 || (!given.isEmpty() && !QFileInfo(given).isDir())) {
        QMessageBox::information(nullptr, QString::fromUtf8(pelmar::kErrorTitle.data(), pelmar::kErrorTitle.size()),
                                 QString::fromUtf8(pelmar::kUsage.data(), pelmar::kUsage.size()));
        return 2;
    }
    // A plain file, also on Windows: ~/.config/pelmar/pelmar.ini, %APPDATA%\pelmar\pelmar.ini.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "pelmar", "pelmar");
    pelmar::ui::LogFolder folders(settings, pelmar::ui::chooseFolderDialog, QDir::homePath(),
                                  qEnvironmentVariable("WINEPREFIX"));
#ifdef Q_OS_WIN
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    folders.redirectThrough({{qEnvironmentVariable("ProgramFiles"), qEnvironmentVariable("ProgramFiles(x86)")},
                             localAppData.isEmpty() ? QString() : localAppData + "/VirtualStore"},
                            pelmar::ui::askYesNo);
#endif
    folders.onNotice = [](const QString& text) {
        QMessageBox::information(nullptr, QString::fromUtf8(pelmar::kErrorTitle.data(), pelmar::kErrorTitle.size()),
                                 text);
    };
    // The argument, else the program's own folder with a log beside it, else the remembered
    // folder, else the operator's choice.
    QString folder = folders.atStart(given, QCoreApplication::applicationDirPath());
    if (folder.isEmpty()) return 1;  // the operator chose no folder
    QString logName = log.name;
    for (;;) {
        QString next;
        const int result = runOn(folder, logName, folders, next);
        if (next.isEmpty()) return result;
        folder = next;
        logName.clear();
    }
}
