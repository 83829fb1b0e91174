#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <optional>

#include "UiSupport.h"
#include "ui/LogFolder.h"

namespace pelmar {
namespace {

using testing::TempFolder;
using ui::ChooserPlaces;
using ui::LogFolder;

// A path as Qt writes it, with "/" also on Windows.
QString q(const std::filesystem::path& p) { return QString::fromStdU16String(p.generic_u16string()); }

QString makeFolder(const std::filesystem::path& p) {
    std::filesystem::create_directories(p);
    return q(p);
}

// A folder that holds a log, as the chooser accepts.
QString makeLogFolder(const std::filesystem::path& p) {
    const QString folder = makeFolder(p);
    testing::writeFile(p / "MixW2.log", "");
    return folder;
}

// A home folder, a settings file of its own (never the user's), and a chooser that answers
// as told and records where it was opened.
struct FolderHarness {
    TempFolder root;
    QString home = makeFolder(root.path() / "home");
    QString program = makeFolder(root.path() / "usr" / "bin");
    QSettings settings{q(root.path() / "settings" / "pelmar.ini"), QSettings::IniFormat};
    QString answer;
    std::vector<QString> answersFirst;  // answered before `answer`, in order
    std::vector<ChooserPlaces> asked;
    std::vector<QString> refused;

    LogFolder finder(const QString& winePrefix = {}) {
        return LogFolder(
            settings,
            [this](const ChooserPlaces& places, QWidget*) {
                asked.push_back(places);
                if (asked.size() <= answersFirst.size()) return answersFirst[asked.size() - 1];
                return answer;
            },
            home, winePrefix, [this](const QString& folder, QWidget*) { refused.push_back(folder); });
    }
    QString remembered() const { return settings.value("folder").toString(); }
};

TEST(LogFolder, FoundAtStart) {
    enum class Remembered { None, Existing, Gone, Emptied };
    struct Case {
        const char* name;
        bool argument;
        const char* besideProgram;  // a file in the program's folder, or null
        Remembered remembered;
        bool operatorChooses;
        const char* expected;  // "argument", "program", "remembered", "chosen" or ""
        bool asked;
    };
    const std::vector<Case> cases = {
        {"argumentWinsOverAll", true, "MixW2.log", Remembered::Existing, true, "argument", false},
        {"programBesideTheLog", false, "MixW2.log", Remembered::Existing, true, "program", false},
        {"anyLogBesideTheProgram", false, "contest.LOG", Remembered::None, true, "program", false},
        {"otherFilesBesideTheProgram", false, "PelmarModes.txt", Remembered::Existing, true, "remembered", false},
        {"rememberedFolder", false, nullptr, Remembered::Existing, true, "remembered", false},
        {"rememberedFolderGone", false, nullptr, Remembered::Gone, true, "chosen", true},
        {"rememberedFolderLostItsLog", false, nullptr, Remembered::Emptied, true, "chosen", true},
        {"firstStartAsks", false, nullptr, Remembered::None, true, "chosen", true},
        {"chooserCancelled", false, nullptr, Remembered::None, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderHarness h;
        const QString argument = makeFolder(h.root.path() / "given");
        const QString earlier = makeLogFolder(h.root.path() / "earlier");
        const QString chosen = makeLogFolder(h.root.path() / "chosen");
        if (c.besideProgram) testing::writeFile(h.root.path() / "usr" / "bin" / c.besideProgram, "");
        if (c.remembered != Remembered::None) h.settings.setValue("folder", earlier);
        if (c.remembered == Remembered::Gone) QDir(earlier).removeRecursively();
        if (c.remembered == Remembered::Emptied) std::filesystem::remove(h.root.path() / "earlier" / "MixW2.log");
        if (c.operatorChooses) h.answer = chosen;

        const QString found = h.finder().atStart(c.argument ? argument : QString(), h.program);
        const std::map<std::string, QString> names = {
            {"argument", argument}, {"program", h.program}, {"remembered", earlier}, {"chosen", chosen}, {"", ""}};
        EXPECT_EQ(found, names.at(c.expected));
        EXPECT_EQ(h.asked.size(), c.asked ? 1u : 0u);
        // Only a choice is remembered; an argument or the program's folder is not.
        const QString remembered = c.remembered == Remembered::None ? QString() : earlier;
        EXPECT_EQ(h.remembered(), c.asked && c.operatorChooses ? chosen : remembered);
    }
}

// The chooser asks once; every later start opens the remembered folder.
TEST(LogFolder, AsksOnceThenOpensTheRememberedFolder) {
    FolderHarness h;
    const QString chosen = makeLogFolder(h.root.path() / "home" / ".wine" / "drive_c" / "MixW");
    h.answer = chosen;
    EXPECT_EQ(h.finder().atStart({}, h.program), chosen);
    h.answer.clear();
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        QSettings again(h.settings.fileName(), QSettings::IniFormat);
        LogFolder later(again,
                        [&](const ChooserPlaces& p, QWidget*) {
                            h.asked.push_back(p);
                            return QString();
                        },
                        h.home, {});
        EXPECT_EQ(later.atStart({}, h.program), chosen);
    }
    EXPECT_EQ(h.asked.size(), 1u);
}

// A link in the settings file's place, symbolic or a second name: Qt would write the choice
// into the file it leads to. The choice is used but not remembered, and the operator hears
// why; the other file keeps its bytes.
TEST(LogFolder, SettingsFileThatIsALinkIsNotWritten) {
    for (bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        FolderHarness h;
        const std::filesystem::path file = h.settings.fileName().toStdU16String();
        const std::filesystem::path other = h.root.path() / "notes.txt";
        testing::writeFile(other, "the user's notes");
        std::filesystem::create_directories(file.parent_path());
        if (hard) {
            std::filesystem::create_hard_link(other, file);
        } else if (!testing::makeSymlink(other, file)) {
            continue;
        }
        h.answer = makeFolder(h.root.path() / "MixW");
        testing::writeFile(h.root.path() / "MixW" / "MixW2.log", "");
        LogFolder finder = h.finder();
        QStringList notices;
        finder.onNotice = [&](const QString& text) { notices << text; };
        EXPECT_EQ(finder.atStart({}, h.program), h.answer);
        h.settings.sync();
        EXPECT_EQ(testing::readFile(other), "the user's notes");
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].contains(h.settings.fileName())) << notices[0].toStdString();
    }
}

// "Choose folder…" opens at the current folder; a new choice is remembered, the same
// folder or none changes nothing.
TEST(LogFolder, ChooseAnother) {
    FolderHarness h;
    const QString current = makeLogFolder(h.root.path() / "current");
    const QString other = makeLogFolder(h.root.path() / "other");
    h.settings.setValue("folder", current);
    struct Case {
        const char* name;
        QString answer;
        QString result;
        QString remembered;
    };
    const std::vector<Case> cases = {
        {"cancelled", "", "", current},
        {"sameFolder", current + "/", "", current},
        {"anotherFolder", other, other, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.asked.clear();
        h.answer = c.answer;
        EXPECT_EQ(h.finder().chooseAnother(current, nullptr), c.result);
        ASSERT_EQ(h.asked.size(), 1u);
        EXPECT_EQ(h.asked[0].start, current);
        EXPECT_EQ(h.remembered(), c.remembered);
    }
}

// A folder without a log is refused with a message naming it, and the chooser asks again
// from there; what is remembered is the folder with the log.
TEST(LogFolder, FolderWithoutALogRefusedAndAskedAgain) {
    FolderHarness h;
    const QString empty = makeFolder(h.root.path() / "home" / "empty");
    const QString right = makeLogFolder(h.root.path() / "home" / "MixW");
    h.answersFirst = {empty, empty};
    h.answer = right;
    EXPECT_EQ(h.finder().atStart({}, h.program), right);
    EXPECT_EQ(h.refused, (std::vector<QString>{empty, empty}));
    ASSERT_EQ(h.asked.size(), 3u);
    EXPECT_EQ(h.asked[1].start, empty);
    EXPECT_EQ(h.remembered(), right);
    EXPECT_FALSE(std::filesystem::exists(h.root.path() / "home" / "empty" / "PelmarBackup"));
    // Cancelled after a refusal: no folder, nothing remembered anew.
    FolderHarness again;
    again.answersFirst = {q(again.root.path())};
    EXPECT_EQ(again.finder().atStart({}, again.program), QString());
    EXPECT_EQ(again.refused.size(), 1u);
    EXPECT_EQ(again.remembered(), QString());
}

// A log file given as the argument, as the menu entry hands one: its folder and its name.
TEST(LogFolder, LogFileGivenAsTheArgument) {
    TempFolder root;
    testing::writeFile(root.path() / "Contest.LOG", "");
    testing::writeFile(root.path() / "notes.txt", "");
    const QString folder = QDir::cleanPath(q(root.path()));
    struct Case {
        const char* name;
        QString argument;
        QString folder;
        QString log;
    };
    const std::vector<Case> cases = {
        {"logFile", q(root.path() / "Contest.LOG"), folder, "Contest.LOG"},
        {"otherFile", q(root.path() / "notes.txt"), "", ""},
        {"missingLog", q(root.path() / "MixW2.log"), "", ""},
        {"folder", folder, "", ""},
        {"nothing", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::GivenLog given = ui::givenLog(c.argument);
        EXPECT_EQ(given.folder, c.folder);
        EXPECT_EQ(given.name, c.log);
    }
}

TEST(LogFolder, ChooserStartsWhereMixW2FoldersUsuallyAre) {
    struct Case {
        const char* name;
        std::vector<std::string> files;         // below home; a name ending in "/" is a folder
        std::optional<std::string> winePrefix;  // below home
        std::string start;
        std::vector<std::string> places;
    };
    const std::vector<Case> cases = {
        {"noWineAtAll", {"Documents/"}, {}, "", {""}},
        {"defaultPrefix", {".wine/drive_c/windows/"}, {}, ".wine/drive_c", {".wine/drive_c", ""}},
        {"logUnderProgramFiles",
         {".wine/drive_c/Program Files/MixW/MixW2.log", ".wine/drive_c/Program Files/Other/readme.txt"},
         {},
         ".wine/drive_c/Program Files/MixW",
         {".wine/drive_c/Program Files/MixW", ".wine/drive_c", ""}},
        {"logInATopFolder",
         {".wine/drive_c/MixW2/MixW2.log", ".wine/drive_c/windows/setup.log"},
         {},
         ".wine/drive_c/MixW2",
         {".wine/drive_c/MixW2", ".wine/drive_c", ""}},
        {"winePrefixFirst",
         {".wine/drive_c/", "radio/drive_c/Program Files (x86)/MixW/contest.log"},
         "radio",
         "radio/drive_c/Program Files (x86)/MixW",
         {"radio/drive_c/Program Files (x86)/MixW", "radio/drive_c", ".wine/drive_c", ""}},
        {"samePrefixOnce", {".wine/drive_c/"}, ".wine", ".wine/drive_c", {".wine/drive_c", ""}},
        {"winetricksAndPlayOnLinuxPrefixes",
         {".local/share/wineprefixes/mixw/drive_c/", ".PlayOnLinux/wineprefix/Ham/drive_c/"},
         {},
         ".local/share/wineprefixes/mixw/drive_c",
         {".local/share/wineprefixes/mixw/drive_c", ".PlayOnLinux/wineprefix/Ham/drive_c", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder home;
        for (const std::string& f : c.files) {
            const auto path = home.path() / f;
            if (f.ends_with("/")) {
                std::filesystem::create_directories(path);
            } else {
                std::filesystem::create_directories(path.parent_path());
                testing::writeFile(path, "");
            }
        }
        auto under = [&](const std::string& rel) { return rel.empty() ? q(home.path()) : q(home.path() / rel); };
        const ChooserPlaces p = ui::chooserPlaces(q(home.path()), c.winePrefix ? under(*c.winePrefix) : QString());
        EXPECT_EQ(p.start, under(c.start));
        QStringList places;
        for (const std::string& rel : c.places) places << under(rel);
        EXPECT_EQ(p.places, places);
    }
}

// The folder in use is shown in the "Log File" label's tooltip; the title stays as designed.
TEST(VirtualStore, TwinOfAFolderUnderProgramFiles) {
    const ui::RedirectPlaces places{{"C:/Program Files", "C:/Program Files (x86)"},
                                    "C:/Users/op/AppData/Local/VirtualStore"};
    struct Case {
        const char* name;
        QString folder;
        QString twin;
    };
    const std::vector<Case> cases = {
        {"folderBelow", "C:/Program Files (x86)/MixW2",
         "C:/Users/op/AppData/Local/VirtualStore/Program Files (x86)/MixW2"},
        {"deeperAndOtherCase", "c:/program files/Radio/MixW2/",
         "C:/Users/op/AppData/Local/VirtualStore/Program Files/Radio/MixW2"},
        {"programFilesItself", "C:/Program Files", "C:/Users/op/AppData/Local/VirtualStore/Program Files"},
        {"nameThatOnlyBeginsAlike", "C:/Program Files (x86)2/MixW2", ""},
        {"elsewhere", "C:/MixW2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::virtualStoreTwin(c.folder, places), c.twin);
    }
    EXPECT_EQ(ui::virtualStoreTwin("C:/Program Files (x86)/MixW2", {places.programFiles, {}}), "");
}

// A MixW2 under Program Files run without administrator rights logs into the VirtualStore:
// start-up names both logs with their times and offers the one written last; the answer
// stands until the other one is written again.
TEST(VirtualStore, BothLogsNamedAndTheOneWrittenLastOffered) {
    FolderHarness h;
    const auto pf = h.root.path() / "C" / "Program Files (x86)";
    const QString folder = makeFolder(pf / "MixW2");
    const QString store = makeFolder(h.root.path() / "Local" / "VirtualStore");
    const QString twin = makeFolder(h.root.path() / "Local" / "VirtualStore" / "Program Files (x86)" / "MixW2");
    const auto stamp = [](const QString& dir, int minutesAgo) {
        const auto file = std::filesystem::path(dir.toStdU16String()) / "MixW2.log";
        testing::writeFile(file, "DL0AA;Q1ABC;\r\n");
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
    };
    stamp(folder, 60);
    stamp(twin, 5);
    std::vector<QString> questions;
    bool yes = true;
    LogFolder finder = h.finder();
    finder.redirectThrough({{q(pf)}, store}, [&](const QString& question, QWidget*) {
        questions.push_back(question);
        return yes;
    });
    const auto native = [](const QString& dir) { return QDir::toNativeSeparators(dir + "/MixW2.log"); };

    EXPECT_EQ(finder.atStart(folder, {}), twin);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].contains(native(folder))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains(native(twin)));
    EXPECT_TRUE(questions[0].contains("written last, " + native(twin) + "?"));
    EXPECT_EQ(questions[0].count("written "), 3);  // both times, and the offer

    EXPECT_EQ(finder.atStart(folder, {}), twin);  // remembered
    EXPECT_EQ(questions.size(), 1u);

    stamp(folder, 1);  // MixW2 once run as administrator: the other one is newer now
    yes = false;
    EXPECT_EQ(finder.atStart(folder, {}), twin);  // asked again; No keeps the other one
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(questions[1].contains("written last, " + native(folder) + "?"));
    EXPECT_EQ(finder.atStart(folder, {}), twin);
    EXPECT_EQ(questions.size(), 2u);
}

TEST(VirtualStore, NoTwinNoQuestion) {
    FolderHarness h;
    const auto pf = h.root.path() / "C" / "Program Files (x86)";
    const QString folder = makeFolder(pf / "MixW2");
    const QString store = makeFolder(h.root.path() / "VirtualStore");
    makeFolder(h.root.path() / "VirtualStore" / "Program Files (x86)" / "MixW2");  // a twin without a log
    testing::writeFile(pf / "MixW2" / "MixW2.log", "");
    int asked = 0;
    LogFolder finder = h.finder();
    finder.redirectThrough({{q(pf)}, store}, [&](const QString&, QWidget*) { return ++asked, true; });
    EXPECT_EQ(finder.atStart(folder, {}), folder);
    EXPECT_EQ(asked, 0);
}

// The chooser offers the VirtualStore's MixW2 folders beside those of the drive.
TEST(VirtualStore, ChooserLooksThere) {
    TempFolder root;
    const QString pf = makeFolder(root.path() / "C" / "Program Files (x86)" / "MixW2");
    testing::writeFile(root.path() / "C" / "Program Files (x86)" / "MixW2" / "MixW2.log", "");
    const QString twin = makeFolder(root.path() / "Store" / "Program Files (x86)" / "MixW2");
    testing::writeFile(root.path() / "Store" / "Program Files (x86)" / "MixW2" / "MixW2.log", "");
    const QString home = makeFolder(root.path() / "home");
    const ChooserPlaces p =
        ui::chooserPlaces(home, {}, {{q(root.path() / "C" / "Program Files (x86)")}, q(root.path() / "Store")});
    EXPECT_TRUE(p.places.contains(pf)) << p.places.join(", ").toStdString();
    EXPECT_TRUE(p.places.contains(twin));
    EXPECT_TRUE(p.places.contains(q(root.path() / "C")));
    EXPECT_EQ(p.start, pf);
}

TEST(LogFolder, ShownInTheLogFileTooltip) {
    testing::UiHarness h(testing::kThreeQsoLog);
    EXPECT_EQ(h.control("Label19")->toolTip(), QDir::toNativeSeparators(q(h.folder.path())));
    EXPECT_TRUE(h.window->windowTitle().startsWith("Pelmar  Add-On for MixW "));
}

// "Choose folder…" stands under "Data", set apart from the designed entries, and asks the
// program for another folder.
TEST(LogFolder, ChooseFolderEntryUnderData) {
    testing::UiHarness h(testing::kThreeQsoLog);
    QMenu* data = h.window->menuItem("Data")->menu();
    QStringList items;
    for (QAction* a : data->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, (QStringList{"Show Backup Logfiles", "Delete Backup LogFiles", "Undo Last Save",
                                  QString::fromUtf8("Worklist\u2026"), QString::fromUtf8("DXCC Award\u2026"),
                                  QString::fromUtf8("Export Log as ADIF\u2026"), "-",
                                  QString::fromUtf8("Choose folder\u2026")}));
    QSignalSpy asked(h.window.get(), &ui::MainWindow::chooseFolderRequested);
    h.window->menuItem("ChooseFolder")->trigger();
    EXPECT_EQ(asked.count(), 1);
}

}  // namespace
}  // namespace pelmar
