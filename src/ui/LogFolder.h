#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QSettings;
class QWidget;

namespace pelmar::ui {

// Where the folder chooser opens, and the folders it offers for a quick jump.
struct ChooserPlaces {
    QString start;
    QStringList places;
};

// Windows redirects the writes of an old program under Program Files that runs without
// administrator rights into the user's VirtualStore (%LOCALAPPDATA%\VirtualStore\Program
// Files (x86)\MixW2\MixW2.log), and shows that copy to it alone: a MixW2 so run logs there,
// while the file under Program Files stays as it was.
struct RedirectPlaces {
    QStringList programFiles;  // %ProgramFiles%, %ProgramFiles(x86)%; empty off Windows
    QString virtualStore;      // %LOCALAPPDATA%\VirtualStore
};

// The VirtualStore twin of an absolute folder under one of the Program Files folders; empty
// for any other folder.
QString virtualStoreTwin(const QString& folder, const RedirectPlaces& redirects);

// The places where MixW2 folders usually are: the drive_c of each of the user's Wine
// prefixes (WINEPREFIX, ~/.wine, winetricks' and PlayOnLinux's prefixes), on Windows the
// drive of Program Files, and the folders of those drives and of the VirtualStore that hold
// a log. The chooser starts at the first folder with a log, else at the first drive, else at
// home.
ChooserPlaces chooserPlaces(const QString& home, const QString& winePrefix, const RedirectPlaces& redirects = {});

// True when the folder holds a log file: a name ending in ".log", in any case.
bool holdsLog(const QString& folder);

// The real refusal: a message box that names the folder.
void refuseFolder(const QString& folder, QWidget* parent);

// The folder Pelmar works in, found at start:
// 1. the folder given as the one argument, always;
// 2. the program's own folder when it holds a log: the program copied beside the log;
// 3. the folder chosen on an earlier start, remembered in the settings, while it holds a log;
// 4. else the operator chooses one that holds a log (a folder without one is refused with a
//    message, and the chooser asks again), and the choice is remembered for the next start.
class LogFolder {
public:
    // Shows a chooser; returns the chosen folder, or empty when the operator chose none.
    using Chooser = std::function<QString(const ChooserPlaces& places, QWidget* parent)>;
    // Tells the operator that a chosen folder holds no log.
    using Refusal = std::function<void(const QString& folder, QWidget* parent)>;

    LogFolder(QSettings& settings, Chooser chooser, QString home, QString winePrefix, Refusal refuse = refuseFolder);

    // Asks a Yes/No question; true for Yes.
    using Asker = std::function<bool(const QString& question, QWidget* parent)>;
    // A folder under Program Files whose log has a twin in the VirtualStore: the operator is
    // told of both and offered the one written last; the answer is remembered for that
    // folder, and asked again once the other one is written later than the one chosen.
    void redirectThrough(RedirectPlaces redirects, Asker ask);

    // Empty when no folder was given, none is beside the program or remembered, and the
    // operator chose none.
    QString atStart(const QString& argument, const QString& programFolder);
    // "Choose folder…": the chooser opens at the current folder; a choice is remembered.
    // Empty when the operator chose none.
    QString chooseAnother(const QString& current, QWidget* parent);

    // Says why a choice cannot be remembered.
    std::function<void(const QString& text)> onNotice;

private:
    QString choose(ChooserPlaces places, QWidget* parent);
    // The folder to work in for a found one: itself, or its VirtualStore twin.
    QString redirected(const QString& found, QWidget* parent);
    // False, after saying why, where a link stands in the settings file's place.
    bool settingsWritable();

    QSettings& settings_;
    Chooser chooser_;
    Refusal refuse_;
    QString home_;
    QString winePrefix_;
    RedirectPlaces redirects_;
    Asker ask_;
};

// A log file given as the argument: its folder and its name, when the argument is an
// existing file whose name ends in ".log" in any case; else both empty.
struct GivenLog {
    QString folder;
    QString name;
};
GivenLog givenLog(const QString& argument);

// The real question: a message box with Yes and No.
bool askYesNo(const QString& question, QWidget* parent);

// The real chooser: a folder dialog that shows the log files of the folder it is in.
QString chooseFolderDialog(const ChooserPlaces& places, QWidget* parent);

}  // namespace pelmar::ui
