/*
 * Tests how backup files are listed from a folder on disk and what choosing in that list does.
 * Each test makes its own Harness, passes its context to the code under test, then checks the
 * returned names or what the harness recorded.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "commands/BackupList.h"

namespace pelmar {
namespace {

using testing::Harness;
using testing::writeFile;

TEST(BackupList, ListsFilesInNameOrderWithoutFoldersAndHiddenFiles) {
    Harness h;
    const auto folder = h.path("PelmarBackup");
    fs::create_directories(folder / "old.bak");  // a folder, even when named like a backup
    for (const char* name : {"sysdat.dat", "MixW2_Log_20050314_1230.bak", "contest_Log_20050314_1231.bak",
                             "MixW2_Log_20050313_0900.bak", "notes"}) {
        writeFile(folder / name, "x");
    }
    testing::writeHiddenFile(folder / ".hidden.bak", "x");
    // The order ignores case: by byte value "MixW2" would come before "contest", since 'M' is 77
    // and 'c' is 99.
    EXPECT_EQ(loadBackupFiles(h.ctx),
              (std::vector<std::string>{"contest_Log_20050314_1231.bak", "MixW2_Log_20050313_0900.bak",
                                        "MixW2_Log_20050314_1230.bak", "notes", "sysdat.dat"}));
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(BackupList, MissingFolderGivesNoNamesAndAMessage) {
    Harness h;
    EXPECT_TRUE(loadBackupFiles(h.ctx).empty());
    // ASSERT ends the test here when nothing was shown, so shown[0] below is not read from an
    // empty list.
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].title, "System Error Information");
    EXPECT_NE(h.messages.shown[0].text.find("PelmarBackup"), std::string::npos);
}

TEST(BackupList, SelectionShowsTheHintAndTouchesNoFile) {
    Harness h;
    BackupDir_Click(h.ctx);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_FALSE(h.messages.shown[0].question);
    EXPECT_EQ(h.messages.shown[0].text, "For delete files use 'Data' / 'Delete Backup Logfiles'");
    EXPECT_EQ(h.messages.shown[0].title, "System Information");
    EXPECT_EQ(h.files.reads + h.files.writes, 0);
}

}  // namespace
}  // namespace pelmar
