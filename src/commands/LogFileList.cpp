#include "commands/LogFileList.h"

#include "commands/Commands.h"
#include "core/Ascii.h"
#include "core/Context.h"
#include "core/Names.h"
#include "logfiles/FileNamesFromFolder.h"
#include "logfiles/LogLoading.h"

namespace pelmar {

namespace {

constexpr const char* kLogPattern = "*.log;*.Log;*.LOG";

void closeList(Context& ctx) {
    ctx.win.ListOfLogfiles.visible = false;
    ctx.win.SelLogFile.caption = kSelectLogfile;
}

// "*.bak" as the wildcard matches on Windows: any name ending in ".bak", case ignored.
bool isBackupName(const std::string& name) {
    return name.size() >= 4 && asciiUpperCased(name.substr(name.size() - 4)) == ".BAK";
}

}  // namespace

void SelLogFile_Click(Context& ctx) {
    if (ctx.win.SelLogFile.caption != kSelectLogfile) {
        closeList(ctx);
        return;
    }
    ctx.win.ListOfLogfiles.clear();
    std::vector<std::string> unused;
    FileNamesFromFolder(ctx, ctx.appFolder, kLogPattern, unused, false);
    Display_ListOfLogfiles(ctx);
    ctx.win.SelLogFile.caption = kCloseLogfileList;
}

void Display_ListOfLogfiles(Context& ctx) { ctx.win.ListOfLogfiles.visible = true; }

void ListOfLogfiles_Click(Context& ctx) {
    // Only a picked name means anything; a selection set to none by code picks nothing.
    if (ctx.win.ListOfLogfiles.selectedIndex() < 0) return;
    SessionState& s = ctx.state;
    s.selname = std::string(ctx.win.ListOfLogfiles.selectedText());
    closeList(ctx);
    if (s.selname == s.logname) return;
    ClearButton_Click(ctx);
    Open_Selected_Log(ctx);
}

void DelBakFiles_Click(Context& ctx) {
    const fs::path folder = ctx.appPath(kBackupFolder);
    for (const FolderEntry& e : ctx.files.listFolder(folder, false, nullptr)) {
        if (e.isFolder || !isBackupName(e.name)) continue;
        ctx.files.removeFile(folder / pathOfName(e.name),
                             nullptr);  // a file that cannot go is left; the rest are still tried
    }
}

}  // namespace pelmar
