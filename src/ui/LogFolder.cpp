#include "ui/LogFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSplitter>
#include <QUrl>

#include "core/Messages.h"

namespace pelmar::ui {

namespace {

constexpr const char* kFolderKey = "folder";

QStringList subfolders(const QString& folder) {
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

// The drive_c of every prefix, each once, in the order a user most likely means.
QStringList driveCs(const QString& home, const QString& winePrefix) {
    QStringList prefixes;
    if (!winePrefix.isEmpty()) prefixes << winePrefix;
    prefixes << QDir(home).filePath(".wine");
    prefixes << subfolders(QDir(home).filePath(".local/share/wineprefixes"));
    prefixes << subfolders(QDir(home).filePath(".PlayOnLinux/wineprefix"));
    QStringList drives;
    QStringList seen;
    for (const QString& prefix : prefixes) {
        const QFileInfo drive(QDir(prefix).filePath("drive_c"));
        if (!drive.isDir() || seen.contains(drive.canonicalFilePath())) continue;
        seen << drive.canonicalFilePath();
        drives << drive.absoluteFilePath();
    }
    return drives;
}

// Where MixW2 keeps its log in a drive_c: its own folder, at the top or under Program Files.
QStringList logFoldersIn(const QString& driveC) {
    QStringList candidates;
    for (const QString& folder : subfolders(driveC)) {
        const QString name = QFileInfo(folder).fileName();
        if (name.startsWith("Program Files", Qt::CaseInsensitive)) {
            candidates << subfolders(folder);
        } else if (name.compare("windows", Qt::CaseInsensitive) != 0 &&
                   name.compare("users", Qt::CaseInsensitive) != 0) {
            candidates << folder;
        }
    }
    QStringList found;
    for (const QString& folder : candidates) {
        if (holdsLog(folder)) found << folder;
    }
    return found;
}

bool sameFolder(const QString& a, const QString& b) {
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

}  // namespace

ChooserPlaces chooserPlaces(const QString& home, const QString& winePrefix) {
    ChooserPlaces p;
    QStringList logFolders;
    const QStringList drives = driveCs(home, winePrefix);
    for (const QString& drive : drives) logFolders << logFoldersIn(drive);
    p.places << logFolders << drives << home;
    p.start = p.places.first();
    return p;
}

bool holdsLog(const QString& folder) {
    // QDir's name filters ignore case unless told otherwise.
    return !QDir(folder).entryList({"*.log"}, QDir::Files).isEmpty();
}

LogFolder::LogFolder(QSettings& settings, Chooser chooser, QString home, QString winePrefix, Refusal refuse)
    : settings_(settings),
      chooser_(std::move(chooser)),
      refuse_(std::move(refuse)),
      home_(std::move(home)),
      winePrefix_(std::move(winePrefix)) {}

QString LogFolder::atStart(const QString& argument, const QString& programFolder) {
    if (!argument.isEmpty()) return argument;
    if (holdsLog(programFolder)) return programFolder;
    const QString remembered = settings_.value(kFolderKey).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir() && holdsLog(remembered)) return remembered;
    return choose(chooserPlaces(home_, winePrefix_), nullptr);
}

QString LogFolder::chooseAnother(const QString& current, QWidget* parent) {
    ChooserPlaces places = chooserPlaces(home_, winePrefix_);
    places.start = current;
    const QString chosen = choose(places, parent);
    return chosen.isEmpty() || sameFolder(chosen, current) ? QString() : chosen;
}

QString LogFolder::choose(ChooserPlaces places, QWidget* parent) {
    QString folder;
    for (;;) {
        const QString chosen = chooser_(places, parent);
        if (chosen.isEmpty()) return {};
        folder = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
        // A folder without a log would open an empty window and get a backup folder.
        if (holdsLog(folder)) break;
        refuse_(folder, parent);
        places.start = folder;
    }
    settings_.setValue(kFolderKey, folder);
    settings_.sync();
    return folder;
}

void refuseFolder(const QString& folder, QWidget* parent) {
    const std::string text = noLogInFolderText(QDir::toNativeSeparators(folder).toStdString());
    QMessageBox::information(parent, QString::fromUtf8(kErrorTitle.data(), static_cast<int>(kErrorTitle.size())),
                             QString::fromStdString(text));
}

GivenLog givenLog(const QString& argument) {
    const QFileInfo file(argument);
    if (argument.isEmpty() || !file.isFile() || !file.fileName().endsWith(".log", Qt::CaseInsensitive)) return {};
    return {QDir::cleanPath(file.absolutePath()), file.fileName()};
}

QString chooseFolderDialog(const ChooserPlaces& places, QWidget* parent) {
    QFileDialog dialog(parent, "Pelmar: choose the folder of your MixW2 log", places.start);
    dialog.setFileMode(QFileDialog::Directory);
    // The log files stay in sight, so the right folder is easy to tell.
    dialog.setNameFilter("Log files (*.log *.LOG *.Log)");
    // Qt's own dialog: it offers the Wine folders beside the tree.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QList<QUrl> urls;
    for (const QString& place : places.places) urls << QUrl::fromLocalFile(place);
    dialog.setSidebarUrls(urls);
    // Room for the names of those folders.
    dialog.resize(760, 440);
    if (auto* splitter = dialog.findChild<QSplitter*>("splitter")) splitter->setSizes({200, 560});
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace pelmar::ui
