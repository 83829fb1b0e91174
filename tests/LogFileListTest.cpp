/*
 * Runs the log file list of the main window and the deletion of backups against real temporary
 * folders. A click on SelLogFile opens the list by reading the folder, and a second click closes
 * it; choosing an item either just closes the list or loads that log. The tests look at what this
 * leaves behind: list items, captions, state, files on disk and message boxes. File names behave
 * differently on Windows, so a few expectations depend on the platform constants.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptedFiles.h"
#include "TestSupport.h"
#include "commands/LogFileList.h"
#include "commands/StartUp.h"
#include "logfiles/FileNamesFromFolder.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::FixedClock;
using testing::Harness;
using testing::RecordingMessageBoxes;
using testing::writeFile;
namespace fs = std::filesystem;

// Copies the items in list order, so a comparison checks the sorting too. Capitals come before
// small letters in the expected lists, as in "MixW2.log" before "a.log.txt".
std::vector<std::string> items(const SortedListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list.item(i));
    return out;
}

// Windows' name rules: a name's case makes no other file, a name stored with a closing dot
// loses it, and a file is hidden by its attribute, not by a leading dot.
#ifdef _WIN32
constexpr bool kNamesIgnoreCase = true;
// A file written as "trailing." is stored as "trailing" here, so patterns that look for a dot no
// longer match it.
constexpr bool kKeepsClosingDot = false;
#else
constexpr bool kNamesIgnoreCase = false;
constexpr bool kKeepsClosingDot = true;
#endif

// A folder with log files, look-alikes, a hidden log and a folder named like a log.
void fillFolder(Harness& h) {
    // Only the first three names have log as their last extension, in differing case. The others
    // hold it in the middle, have another extension, or have none at all.
    for (const char* name :
         {"MixW2.log", "old.LOG", "x.Log", "notes.txt", "archive.log.bak", "noextension", "a.log.txt", "trailing."}) {
        writeFile(h.path(name), "U;Q1ABC;\r\n");
    }
    testing::writeHiddenFile(h.path(".hidden.log"), "U;Q1ABC;\r\n");
    // A folder whose name fits the pattern must not turn up in a list of files; no expected list
    // contains it.
    fs::create_directory(h.path("folder.log"));
}

TEST(SelLogFile, OpensWithTheFolderLogsAndCloses) {
    Harness h;
    fillFolder(h);
    MainControls& w = h.ctx.win;

    SelLogFile_Click(h.ctx);
    EXPECT_TRUE(w.ListOfLogfiles.visible);
    EXPECT_EQ(w.SelLogFile.caption, "Close List of Logfiles");
    EXPECT_EQ(items(w.ListOfLogfiles), (std::vector<std::string>{"MixW2.log", "old.LOG", "x.Log"}));

    SelLogFile_Click(h.ctx);
    EXPECT_FALSE(w.ListOfLogfiles.visible);
    EXPECT_EQ(w.SelLogFile.caption, "Select Logfile");

    // One file is added and one removed while the list is closed, so both stale items and missed
    // new ones would show after the next click.
    writeFile(h.path("new.log"), "");
    fs::remove(h.path("x.Log"));
    SelLogFile_Click(h.ctx);  // read anew, not added to the old items
    EXPECT_EQ(items(w.ListOfLogfiles), (std::vector<std::string>{"MixW2.log", "new.log", "old.LOG"}));
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(SelLogFile, EmptyFolderGivesAnEmptyOpenList) {
    Harness h;
    SelLogFile_Click(h.ctx);
    EXPECT_TRUE(h.ctx.win.ListOfLogfiles.visible);
    // The list opens even with nothing to show; an empty folder is no error and brings no message.
    EXPECT_EQ(h.ctx.win.ListOfLogfiles.count(), 0);
    EXPECT_EQ(h.ctx.win.SelLogFile.caption, "Close List of Logfiles");
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(FileNamesFromFolder, PatternRules) {
    struct Case {
        const char* name;
        std::string pattern;
        bool hidden;
        std::vector<std::string> listed;
    };
    // Patterns are parted by ";" and compared without regard to case. "*.zip;" ends in an empty
    // entry, which asks for an empty extension and so takes "trailing." but not "noextension",
    // which has no dot.
    const std::vector<Case> cases = {
        {"logInAnyCase", "*.log", false, {"MixW2.log", "old.LOG", "x.Log"}},
        {"onlyTheLastExtensionCounts", "*.BAK;*.txt", false, {"a.log.txt", "archive.log.bak", "notes.txt"}},
        {"starTakesEveryNameWithADot",
         "*.*",
         false,
         {"MixW2.log", "a.log.txt", "archive.log.bak", "notes.txt", "old.LOG", "trailing.", "x.Log"}},
        {"hiddenOnRequest", "*.log", true, {".hidden.log", "MixW2.log", "old.LOG", "x.Log"}},
        {"emptyEntryTakesANameEndingInADot", "*.zip;", false, {"trailing."}},
        {"nothingMatches", "*.adi", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new Harness, because FileNamesFromFolder adds to the list and the
        // items of the case before would remain.
        Harness h;
        fillFolder(h);
        // The vector argument is neither filled nor cleared; the names go to ListOfLogfiles. The
        // one entry put in here would reveal a change.
        std::vector<std::string> placeholder = {"untouched"};
        FileNamesFromFolder(h.ctx, h.folder.path(), c.pattern, placeholder, c.hidden);
        std::vector<std::string> listed = c.listed;
        if (!kKeepsClosingDot) std::erase(listed, "trailing.");  // stored as "trailing", with no extension
        EXPECT_EQ(items(h.ctx.win.ListOfLogfiles), listed);
        EXPECT_EQ(placeholder, std::vector<std::string>{"untouched"});
    }
}

// A name with nothing before its ".log" is a log; where names that begin with "." are the
// hidden ones, it is hidden as well.
TEST(FileNamesFromFolder, NameThatIsOnlyTheExtension) {
    Harness h;
    writeFile(h.path(".log"), "");
    std::vector<std::string> placeholder;
    FileNamesFromFolder(h.ctx, h.folder.path(), "*.log", placeholder, true);
    EXPECT_EQ(items(h.ctx.win.ListOfLogfiles), std::vector<std::string>{".log"});
    // Without clear() the ".log" item from the first call would still be there and the second call
    // could not be judged.
    h.ctx.win.ListOfLogfiles.clear();
    FileNamesFromFolder(h.ctx, h.folder.path(), "*.log", placeholder, false);
#ifdef _WIN32
    EXPECT_EQ(items(h.ctx.win.ListOfLogfiles), std::vector<std::string>{".log"});
#else
    EXPECT_EQ(h.ctx.win.ListOfLogfiles.count(), 0);
#endif
}

TEST(FileNamesFromFolder, AddsToTheItemsThatAreThere) {
    Harness h;
    writeFile(h.path("b.log"), "");
    h.ctx.win.ListOfLogfiles.addItem("a.log");
    h.ctx.win.ListOfLogfiles.addItem("b.log");
    std::vector<std::string> placeholder;
    FileNamesFromFolder(h.ctx, h.folder.path(), "*.log", placeholder, false);
    // "b.log" stands twice: an item that is already there does not keep the same name from being
    // added again.
    EXPECT_EQ(items(h.ctx.win.ListOfLogfiles), (std::vector<std::string>{"a.log", "b.log", "b.log"}));
    // A folder that does not exist adds nothing and leaves the three items as they are.
    FileNamesFromFolder(h.ctx, h.path("no such folder"), "*.log", placeholder, false);
    EXPECT_EQ(h.ctx.win.ListOfLogfiles.count(), 3);
}

// Picking a name in the open list, as the user's click sets the list's selection.
void pick(Harness& h, const std::string& name) {
    // The click toggles the list, so it must be closed when pick is called; otherwise this click
    // would close it.
    SelLogFile_Click(h.ctx);
    const auto names = items(h.ctx.win.ListOfLogfiles);
    auto at = std::find(names.begin(), names.end(), name);
    // A fatal assertion in a helper leaves only the helper. The calling test goes on, without a
    // selection having been made.
    ASSERT_NE(at, names.end()) << name;
    h.ctx.win.ListOfLogfiles.setSelectedIndex(static_cast<int>(at - names.begin()));
}

std::size_t backupCount(Harness& h) {
    std::size_t n = 0;
    // The comparison adds 1 or 0. It is case-sensitive and looks only at the folder itself, and
    // directory_iterator throws if the folder is missing.
    for (const auto& e : fs::directory_iterator(h.path("PelmarBackup"))) n += e.path().extension() == ".bak";
    return n;
}

TEST(ListOfLogfiles, CurrentLogOnlyClosesTheList) {
    Harness h;
    h.writeLog(crlf({"U;Q1ABC;"}));
    writeFile(h.path("contest.log"), crlf({"U;W1AW;"}));
    startUp(h.ctx);
    h.ctx.win.inputfield.text = "Q1";
    h.ctx.win.ListSel.addItem("Q1ABC");
    h.writeLog(crlf({"U;Q1ABC;", "U;K1XX;"}));  // a reload would show the new line

    pick(h, "MixW2.log");
    EXPECT_EQ(h.ctx.state.selname, "MixW2.log");
    EXPECT_FALSE(h.ctx.win.ListOfLogfiles.visible);
    EXPECT_EQ(h.ctx.win.SelLogFile.caption, "Select Logfile");
    // The file now holds two calls, so a count of 1 shows that the list still comes from the first
    // reading.
    EXPECT_EQ(h.ctx.win.callslist.count(), 1);
    EXPECT_EQ(h.ctx.win.inputfield.text, "Q1");
    EXPECT_EQ(h.ctx.win.ListSel.count(), 1);
    EXPECT_EQ(backupCount(h), 1u);
}

TEST(ListOfLogfiles, AnotherNameClearsTheScreenAndLoadsIt) {
    struct Case {
        const char* name;
        std::string file;
    };
    // Where names tell case apart the upper-case name is another file; where they do not, it
    // is the log itself, listed in the case it was stored in. Either way it is another name
    // than the current log's and so is loaded.
    const std::vector<Case> cases = {{"otherLog", "contest.log"}, {"sameNameOtherCase", "MIXW2.LOG"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // Where case makes no difference, writing MixW2.log first would fix the stored name, and
        // writing MIXW2.LOG would then only replace its content. The folder would list "MixW2.log"
        // and pick would not find the name it looks for.
        if (!kNamesIgnoreCase || c.file != "MIXW2.LOG") h.writeLog(crlf({"U;Q1ABC;"}));
        // The calls are in the second field and in unsorted order, so the expected K1XX before
        // W1AW comes from the list's sorting.
        writeFile(h.path(c.file), crlf({"DL0CC;W1AW;", "DL0CC;K1XX;"}));
        startUp(h.ctx);
        h.ctx.win.inputfield.text = "Q1";
        h.ctx.win.ListSel.addItem("Q1ABC");
        h.ctx.win.stncall.caption = "Q1ABC";
        h.ctx.state.bandfilter = "20m";

        pick(h, c.file);
        const MainControls& w = h.ctx.win;
        EXPECT_TRUE(h.messages.shown.empty());
        EXPECT_FALSE(w.ListOfLogfiles.visible);
        EXPECT_EQ(w.SelLogFile.caption, "Select Logfile");
        EXPECT_EQ(w.inputfield.text, "");
        EXPECT_EQ(w.ListSel.count(), 0);
        EXPECT_EQ(w.stncall.caption, "");
        EXPECT_EQ(h.ctx.state.logname, c.file);
        EXPECT_EQ(w.Label18.caption, c.file);
        EXPECT_EQ(items(w.callslist), (std::vector<std::string>{"K1XX", "W1AW"}));
        EXPECT_EQ(h.ctx.state.bandfilter, "All Bands");
        // The backup name is built from the part before the dot and the harness clock:
        // "contest.log" gives "contest_Log_20050314_1230.bak".
        std::string base = c.file.substr(0, c.file.find('.'));
        EXPECT_TRUE(fs::exists(h.path("PelmarBackup") / (base + "_Log_20050314_1230.bak")));
    }
}

TEST(DelBakFiles, DeletesOnlyTheBackups) {
    Harness h;
    const fs::path backup = h.path("PelmarBackup");
    // The folder has a backup's name and a backup inside, so the test shows both that a folder is
    // kept and that the deletion does not go down into it.
    fs::create_directories(backup / "folder.bak");
    for (const char* name : {"MixW2_Log_20050314_1230.bak", "contest_Log_20050313_0900.bak", "UPPER.BAK", "a.log.bak",
                             "sysdat.dat", "notes.txt", "a.bak.txt", "folder.bak/inner.bak"}) {
        writeFile(backup / name, "x");
    }
    // A hidden file is kept although its extension fits.
    testing::writeHiddenFile(backup / ".hidden.bak", "x");
    writeFile(h.path("outside.bak"), "x");
    h.ctx.win.inputfield.text = "Q1";

    DelBakFiles_Click(h.ctx);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(backup)) left.push_back(nameOfPath(e.path().filename()));
    // directory_iterator gives entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".hidden.bak", "a.bak.txt", "folder.bak", "notes.txt", "sysdat.dat"}));
    EXPECT_TRUE(fs::exists(backup / "folder.bak" / "inner.bak"));
    EXPECT_TRUE(fs::exists(h.path("outside.bak")));
    EXPECT_EQ(h.ctx.win.inputfield.text, "Q1");

    DelBakFiles_Click(h.ctx);  // nothing left to delete
    fs::remove_all(backup);
    DelBakFiles_Click(h.ctx);  // no backup folder
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(DelBakFiles, FileThatCannotBeDeletedIsSkippedSilently) {
    testing::TempFolder folder;
    RecordingMessageBoxes messages;
    FixedClock clock;
    testing::ScriptedFiles files;
    Context ctx(folder.path(), messages, clock, files);
    const fs::path backup = folder.path() / "PelmarBackup";
    fs::create_directory(backup);
    for (const char* name : {"a.bak", "b.bak", "c.bak"}) writeFile(backup / name, "x");
    // The refused file is the second of three by name; a.bak and c.bak must both be gone, so one
    // failure does not end the deletion.
    files.failRemove.insert(backup / "b.bak");
    DelBakFiles_Click(ctx);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(fs::exists(backup / "a.bak"));
    EXPECT_TRUE(fs::exists(backup / "b.bak"));
    EXPECT_FALSE(fs::exists(backup / "c.bak"));
}

}  // namespace
}  // namespace pelmar
