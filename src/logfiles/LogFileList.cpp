#include "logfiles/LogFileList.h"

#include "core/Ascii.h"
#include "core/Context.h"
#include "core/Names.h"
#include "logfiles/LogLoading.h"
#include "search/Commands.h"

namespace pelmar {

namespace {

constexpr const char* kLogPattern = "*.log;*.Log;*.LOG";

// The pattern's extensions, upper-cased: "*.log;*.Txt" gives LOG and TXT; "*" takes any.
std::vector<std::string> extensionEntries(const std::string& pattern) {
    std::string rest;
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern.compare(at, 2, "*.") == 0) {
            at += 2;
        } else {
            rest += pattern[at++];
        }
    }
    rest = asciiUpperCased(rest);
    std::vector<std::string> entries;
    for (std::size_t start = 0;;) {
        std::size_t end = rest.find(';', start);
        entries.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return entries;
}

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

int FileNamesFromFolder(Context& ctx, const std::filesystem::path& Folder, const std::string& Pattern,
                        std::vector<std::string>& sArray, bool Hidden) {
    (void)sArray;  // a placeholder the callers pass; it stays untouched
    const std::vector<std::string> entries = extensionEntries(Pattern);
    int added = 0;
    for (const FolderEntry& e : ctx.files.listFolder(Folder, Hidden, nullptr)) {
        if (e.isFolder || e.name == "." || e.name == "..") continue;
        std::size_t dot = e.name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string extension = asciiUpperCased(e.name.substr(dot + 1));
        for (const std::string& entry : entries) {
            if (entry == "*" || entry == extension) {
                ctx.win.ListOfLogfiles.addItem(e.name);
                ++added;
                break;
            }
        }
    }
    return added;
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
        ctx.files.removeFile(folder / e.name, nullptr);  // a file that cannot go is left; the rest are still tried
    }
}

}  // namespace pelmar
