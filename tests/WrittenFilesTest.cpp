#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "TestSupport.h"
#include "commands/Cards.h"
#include "commands/LogFileList.h"
#include "commands/StartUp.h"
#include "core/WrittenFiles.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"
#include "platform/FileReasons.h"
#include "search/Poll.h"

// Every file of the table of written files, with a link in its place that leads out of the
// application folder: through start-up, a search, a save, its undo and the deletion of the
// backups, no file outside the folder changes, and what cannot be written is said, naming
// the file.

namespace pelmar {
namespace {

using testing::crlf;
using testing::Harness;
using testing::readFile;
using testing::writeFile;

const std::string kLog = crlf({"U;Q1ABC;200503141230;a;;;14074000;;;SSB;"});
const std::string kSaved = crlf({"U;Q1ABC;200503141230;a;20050314;20050314;14074000;;;SSB;"});

// The file of an entry as the fixed clock and the default log name make it; a backup stands
// for two: the copy as it is written, and the name it is renamed to.
std::vector<std::string> pathsOf(const WrittenFile& entry) {
    const std::map<std::string_view, std::vector<std::string>> concrete = {
        {"\\*", {"MixW2.log"}},
        {kTempFile, {"temp.dat"}},
        {kSaveMarkerFile, {"temp.dat.pending"}},
        {kSaveLockFile, {"temp.dat.lock"}},
        {kBackupFolder, {"PelmarBackup"}},
        {kBackupMarkerFile, {"PelmarBackup/sysdat.dat"}},
        {"\\PelmarBackup\\*_Log_*.bak",
         {"PelmarBackup/MixW2_Log_20050314_1230.bak.partial", "PelmarBackup/MixW2_Log_20050314_1230.bak"}},
        {"\\PelmarBackup\\*.undo", {"PelmarBackup/MixW2.log.undo"}},
    };
    auto it = concrete.find(entry.path);
    return it == concrete.end() ? std::vector<std::string>{} : it->second;
}

// Everything below a folder, name by name, with each file's bytes.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        all[e.path().lexically_relative(folder).generic_string()] = e.is_regular_file() ? readFile(e.path()) : "/";
    }
    return all;
}

// The operator's day: start, search, tick both cards, save, undo that save, delete the backups.
void aDayOfWork(Harness& h) {
    startUp(h.ctx);
    h.ctx.win.inputfield.text = "Q1ABC";
    Poll(h.ctx);
    for (int r = 0; r < h.ctx.state.rowcount; ++r) h.ctx.win.qslsflag[r].ticked = h.ctx.win.qslflag[r].ticked = true;
    Poll(h.ctx);
    Save_QSL_Marks(h.ctx);
    undoLastSave(h.ctx);
    DelBakFiles_Click(h.ctx);
}

bool anyTextNames(const Harness& h, const std::filesystem::path& path) {
    for (const auto& m : h.messages.shown) {
        if (m.text.find(displayPath(path)) != std::string::npos) return true;
    }
    return false;
}

TEST(WrittenFiles, NoFileOutsideTheFolderChangesWhateverLinksStandInIt) {
    enum class Link { Symbolic, Hard };
    for (const WrittenFile& entry : kWrittenFiles) {
        // The view's settings in its own tests; a chosen file below.
        if (entry.guard == WriteGuard::Settings || entry.guard == WriteGuard::Chosen) continue;
        const std::vector<std::string> paths = pathsOf(entry);
        ASSERT_FALSE(paths.empty()) << "no case for " << entry.path;
        for (const std::string& name : paths) {
            for (Link link : {Link::Symbolic, Link::Hard}) {
                const bool folder = entry.guard == WriteGuard::Folder;
                if (folder && link == Link::Hard) continue;  // folders have no second names
                SCOPED_TRACE(name + (link == Link::Hard ? ", a hard link out" : ", a symbolic link out"));
                Harness h;
                testing::TempFolder outside;
                writeFile(outside.path() / "notes.txt", "a file of the user's\nwithout a CR LF");
                writeFile(outside.path() / "old.bak", "a backup of the user's");
                // The log lies outside for the log's own case; it holds the QSO in both places.
                writeFile(outside.path() / "MixW2.log", kLog);
                std::filesystem::create_directory(h.path("PelmarBackup"));
                if (name != "MixW2.log") h.writeLog(kLog);
                const std::filesystem::path at = h.path(name);
                if (folder) std::filesystem::remove(at);
                const std::filesystem::path target =
                    folder ? outside.path() : outside.path() / (name == "MixW2.log" ? "MixW2.log" : "notes.txt");
                bool made = true;
                if (link == Link::Hard) {
                    std::filesystem::create_hard_link(target, at);
                } else {
                    made = testing::makeSymlink(target, at);
                }
                if (!made) {
                    std::cout << name << ": not run, this system makes no symbolic links for this user\n";
                    continue;
                }
                const auto before = contentsOf(outside.path());

                aDayOfWork(h);

                EXPECT_EQ(contentsOf(outside.path()), before);
                // A renamed backup replaces the link: nothing to say.
                const bool renamedOver = name.ends_with(".bak");
                if (!renamedOver) {
                    EXPECT_TRUE(anyTextNames(h, at)) << "nothing says why " << name << " was not written";
                }
            }
        }
    }
}

// Within the folder a symbolic link stands for the log as the user arranged it: a save goes
// through it to the file it names.
// A removal or a rename through a folder link that leads out is refused with that reason,
// not with whatever error the system last had.
TEST(WrittenFiles, RefusalThroughALinkSaysSo) {
    testing::TempFolder folder, outside;
    writeFile(outside.path() / "notes.txt", "a file of the user's");
    writeFile(folder.path() / "temp.dat", "x");
    if (!testing::makeSymlink(outside.path(), folder.path() / "PelmarBackup")) GTEST_SKIP() << "no symbolic links here";
    Files files;
    files.keepWritesIn(folder.path());
    std::string reason;
    EXPECT_FALSE(files.removeFile(folder.path() / "PelmarBackup" / "notes.txt", &reason));
    EXPECT_EQ(reason, kLeadsOutReason);
    reason.clear();
    EXPECT_FALSE(
        files.renameFile(folder.path() / "temp.dat", folder.path() / "PelmarBackup" / "notes.txt", true, &reason));
    EXPECT_EQ(reason, kLeadsOutReason);
    EXPECT_EQ(readFile(outside.path() / "notes.txt"), "a file of the user's");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "temp.dat"));
}

TEST(WrittenFiles, LogLinkedWithinTheFolderIsSaved) {
    Harness h;
    h.writeLog(kLog, "contest.log");
    if (!testing::makeSymlink(h.path("contest.log"), h.path("MixW2.log"))) GTEST_SKIP() << "no symbolic links here";
    startUp(h.ctx);
    h.ctx.win.inputfield.text = "Q1ABC";
    Poll(h.ctx);
    h.ctx.win.qslsflag[0].ticked = h.ctx.win.qslflag[0].ticked = true;
    Poll(h.ctx);
    Save_QSL_Marks(h.ctx);
    EXPECT_TRUE(h.messages.shown.empty()) << h.messages.shown[0].text;
    EXPECT_EQ(readFile(h.path("contest.log")), kSaved);
}

// A file the operator chose is written where it was chosen, outside the folder too; named
// below the folder, a link that leads out still stops it, and a link at the chosen name is
// replaced, not written through.
TEST(WrittenFiles, ChosenFileIsWrittenWhereItWasChosen) {
    Harness h;
    h.writeLog(kLog);
    startUp(h.ctx);
    testing::TempFolder outside;
    const auto target = outside.path() / "all.adi";
    EXPECT_TRUE(exportLogAdif(h.ctx, target, nullptr).done)
        << (h.messages.shown.empty() ? "" : h.messages.shown[0].text);
    EXPECT_NE(readFile(target).find("Q1ABC"), std::string::npos);

    writeFile(outside.path() / "notes.txt", "a file of the user's");
    if (!testing::makeSymlink(outside.path(), h.path("out"))) GTEST_SKIP() << "no symbolic links here";
    EXPECT_FALSE(exportLogAdif(h.ctx, h.path("out") / "all2.adi", nullptr).done);
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "all2.adi"));

    if (!testing::makeSymlink(outside.path() / "notes.txt", h.path("linked.adi"))) return;
    EXPECT_TRUE(exportLogAdif(h.ctx, h.path("linked.adi"), nullptr).done);
    EXPECT_EQ(readFile(outside.path() / "notes.txt"), "a file of the user's");
    EXPECT_FALSE(std::filesystem::is_symlink(h.path("linked.adi")));
}

}  // namespace
}  // namespace pelmar
