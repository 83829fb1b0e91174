/*
 * Settles which folder holds the log to work on. A folder that is given, found or chosen passes
 * through redirected(), which may swap it for its twin in the VirtualStore; atStart() and
 * chooseAnother() both end in that step. Choices and answers are kept in the shared settings,
 * unless settingsWritable() forbids it. redirectThrough() has to be called before either of them,
 * since no twin is found without its places.
 */
#include "ui/LogFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QSplitter>
#include <QUrl>

#include "core/Messages.h"
#include "core/Names.h"
#include "platform/Files.h"

namespace pelmar::ui {

namespace {

constexpr const char* kFolderKey = "folder";
// For each folder under Program Files with a twin in the VirtualStore, the one chosen.
constexpr const char* kRedirectsKey = "redirects";

// Full paths, sorted by name. A missing folder gives an empty list, so callers need not test for
// one first.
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
        // The canonical path resolves links, so a WINEPREFIX that points to ~/.wine adds its drive
        // once, at the earlier place. The path handed out keeps the name it was reached by.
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
        // The prefix test also takes "Program Files (x86)". These folders are searched one level
        // deeper, so both C:/MixW2 and C:/Program Files (x86)/MixW2 become candidates; nothing
        // deeper is looked at.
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

// Links are resolved on both sides. Both folders must exist, as a missing one has an empty
// canonical path.
bool sameFolder(const QString& a, const QString& b) {
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

QString logIn(const QString& folder) { return QDir(folder).filePath(QString::fromUtf8(kDefaultLog.data())); }

QString written(const QFileInfo& file) { return QLocale().toString(file.lastModified(), QLocale::ShortFormat); }

QString redirectQuestion(const QFileInfo& there, const QFileInfo& twin, const QFileInfo& last) {
    auto place = [](const QFileInfo& f) {
        return QDir::toNativeSeparators(f.absoluteFilePath()) + "\n" +
               (f.exists() ? "written " + written(f) : QString("not there"));
    };
    // The three texts go in with one arg() call, so a "%1" within a path is left as it is.
    return QString(
               "The log file is in two places:\n\n%1\n\n%2\n\nWindows keeps the writes of a MixW2 under "
               "Program Files that runs without administrator rights in the second place, and shows that copy "
               "to it alone. Pelmar works on one of them.\n\nWork on the one written last, %3?\nNo: the other one.")
        .arg(place(there), place(twin), QDir::toNativeSeparators(last.absoluteFilePath()));
}

}  // namespace

QString virtualStoreTwin(const QString& folder, const RedirectPlaces& redirects) {
    if (redirects.virtualStore.isEmpty()) return {};
    const QString path = QDir::cleanPath(folder);
    for (const QString& programFiles : redirects.programFiles) {
        if (programFiles.isEmpty()) continue;
        const QString top = QDir::cleanPath(programFiles);
        // The added "/" keeps "C:/Program Files (x86)/MixW2" from matching "C:/Program Files".
        // Case is ignored, as Windows does in paths.
        const bool below =
            path.compare(top, Qt::CaseInsensitive) == 0 || path.startsWith(top + "/", Qt::CaseInsensitive);
        // Program Files lies at the top of its drive; the VirtualStore holds what lies below.
        if (below)
            return QDir::cleanPath(redirects.virtualStore + "/" + QFileInfo(top).fileName() + path.mid(top.size()));
    }
    return {};
}

ChooserPlaces chooserPlaces(const QString& home, const QString& winePrefix, const RedirectPlaces& redirects) {
    ChooserPlaces p;
    QStringList logFolders;
    QStringList drives = driveCs(home, winePrefix);
    for (const QString& programFiles : redirects.programFiles) {
        const QString drive = QFileInfo(QDir::cleanPath(programFiles)).absolutePath();
        // An empty entry is skipped, and two Program Files folders on one drive add that drive
        // once.
        if (!programFiles.isEmpty() && QFileInfo(drive).isDir() && !drives.contains(drive)) drives << drive;
    }
    for (const QString& drive : drives) logFolders << logFoldersIn(drive);
    // The VirtualStore is laid out like a drive, with Program Files folders at its top, so the
    // same search serves it.
    if (!redirects.virtualStore.isEmpty()) logFolders << logFoldersIn(redirects.virtualStore);
    // Home is added in every case, so the list is never empty when first() is called.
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

void LogFolder::redirectThrough(RedirectPlaces redirects, Asker ask) {
    redirects_ = std::move(redirects);
    ask_ = std::move(ask);
}

QString LogFolder::atStart(const QString& argument, const QString& programFolder) {
    // A given folder is taken without a test for a log, unlike those in the steps below.
    if (!argument.isEmpty()) return redirected(argument, nullptr);
    if (holdsLog(programFolder)) return redirected(programFolder, nullptr);
    const QString remembered = settings_.value(kFolderKey).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir() && holdsLog(remembered))
        return redirected(remembered, nullptr);
    const QString chosen = choose(chooserPlaces(home_, winePrefix_, redirects_), nullptr);
    return chosen.isEmpty() ? chosen : redirected(chosen, nullptr);
}

QString LogFolder::chooseAnother(const QString& current, QWidget* parent) {
    ChooserPlaces places = chooserPlaces(home_, winePrefix_, redirects_);
    places.start = current;
    QString chosen = choose(places, parent);
    if (!chosen.isEmpty()) chosen = redirected(chosen, parent);
    // Also empty when the choice leads back to the current folder. The comparison comes after the
    // redirect, so choosing the Program Files folder while its twin is in use can end here too.
    return chosen.isEmpty() || sameFolder(chosen, current) ? QString() : chosen;
}

bool LogFolder::settingsWritable() {
    // Qt writes the settings through a link in their file's place, into whatever it leads to.
    const QString file = settings_.fileName();
    Files files;
    // Both callers skip just the saving when this is false: the folder or answer still holds for
    // the current run, but is not remembered.
    if (!QFileInfo(file).isSymLink() && files.status(file.toStdU16String()).names <= 1) return true;
    if (onNotice) onNotice(QString::fromUtf8(settingsLinkedText(file.toStdString()).c_str()));
    return false;
}

QString LogFolder::redirected(const QString& found, QWidget* parent) {
    const QString folder = QDir::cleanPath(QFileInfo(found).absoluteFilePath());
    const QString twin = virtualStoreTwin(folder, redirects_);
    // A folder chosen directly in the VirtualStore normally has no twin of its own, so it is used
    // without a question.
    if (twin.isEmpty()) return found;
    const QFileInfo there(logIn(folder));
    const QFileInfo copy(logIn(twin));
    if (!copy.exists()) return folder;  // Windows redirected nothing of the log
    // The twin has to be strictly newer: with equal times the folder under Program Files counts as
    // the last written.
    const bool twinLast = !there.exists() || copy.lastModified() > there.lastModified();
    const QString last = twinLast ? twin : folder;
    const QString other = twinLast ? folder : twin;

    // The answer is kept with the time of the file not chosen, and stands until that one is
    // written again.
    QVariantMap answers = settings_.value(kRedirectsKey).toMap();
    const QStringList earlier = answers.value(folder).toStringList();
    // The entry is a pair of folder and time. It is ignored when absent or when its folder is
    // neither of the two places at hand, for example after the VirtualStore path has changed.
    if (earlier.size() == 2 && (earlier[0] == folder || earlier[0] == twin)) {
        const QFileInfo rejected(logIn(earlier[0] == folder ? twin : folder));
        const qint64 then = earlier[1].toLongLong();
        // With a kept time of 5000, a rejected file still at 5000 lets the answer stand, and one
        // at 6000 brings the question again. Writes to the chosen file play no part.
        if (!rejected.exists() || rejected.lastModified().toMSecsSinceEpoch() <= then) return earlier[0];
    }
    // Without an asker the log written last is taken, as if the operator had said Yes.
    const bool yes = !ask_ || ask_(redirectQuestion(there, copy, QFileInfo(logIn(last))), parent);
    const QString answer = yes ? last : other;
    const QFileInfo rejected(logIn(yes ? other : last));
    // The key is the folder under Program Files even when the twin is the answer, because the
    // lookup above starts from that folder.
    answers.insert(folder, QStringList{answer, QString::number(rejected.lastModified().toMSecsSinceEpoch())});
    if (settingsWritable()) {
        settings_.setValue(kRedirectsKey, answers);
        settings_.sync();
    }
    return answer;
}

// Asks until the folder holds a log or the chooser returns empty. The places are a copy, so that
// each refusal can reopen the chooser at the refused folder.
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
    if (settingsWritable()) {
        // This is the folder before any redirect, so the next start passes it through redirected()
        // again and notices a twin written since.
        settings_.setValue(kFolderKey, folder);
        settings_.sync();
    }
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
    // An argument of "logs/My.LOG" gives the absolute path of "logs" and the name "My.LOG", its
    // case kept.
    return {QDir::cleanPath(file.absolutePath()), file.fileName()};
}

bool askYesNo(const QString& question, QWidget* parent) {
    return QMessageBox::question(parent, QString::fromUtf8(kInfoTitle.data(), kInfoTitle.size()), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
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
    // The splitter is a child inside Qt's own dialog, found by its object name; if there is none,
    // the default widths stay. The two widths add up to the 760 set above.
    if (auto* splitter = dialog.findChild<QSplitter*>("splitter")) splitter->setSizes({200, 560});
    if (dialog.exec() != QDialog::Accepted) return {};
    // value(0) gives an empty string for an empty selection, which choose() treats like a
    // cancelled dialog.
    return dialog.selectedFiles().value(0);
}

}  // namespace pelmar::ui
