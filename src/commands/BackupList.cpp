/*
 * Supplies the backup list window with sorted file names and answers a selection there with a
 * hint.
 */
#include "commands/BackupList.h"

#include <algorithm>

#include "core/Ascii.h"
#include "core/Context.h"
#include "core/Messages.h"
#include "core/Names.h"

namespace pelmar {

namespace {

// Names in the order a file list shows them: letters compared without case, then bytes.
bool nameOrder(const std::string& a, const std::string& b) {
    auto ia = a.begin(), ib = b.begin();
    for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
        char ca = asciiLower(*ia), cb = asciiLower(*ib);
        // Compared as unsigned, since a signed char would put bytes above 127 before the letters.
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    }
    // One name is the start of the other here, or they differ only in case. The shorter goes
    // first; at equal length the bytes decide, so "A.bak" precedes "a.bak".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

std::vector<std::string> loadBackupFiles(Context& ctx) {
    const fs::path folder = ctx.appPath(kBackupFolder);
    std::string reason;
    std::vector<FolderEntry> entries = ctx.files.listFolder(folder, false, &reason);
    // Only a reason marks a failure; an empty folder gives an empty list without a message.
    if (entries.empty() && !reason.empty()) {
        ctx.messages.information(failureText(kCannotListBackups, displayPath(folder), reason), kErrorTitle);
        return {};
    }
    std::vector<std::string> names;
    for (FolderEntry& e : entries) {
        if (!e.isFolder && !e.hidden) names.push_back(std::move(e.name));
    }
    std::sort(names.begin(), names.end(), nameOrder);
    return names;
}

void BackupDir_Click(Context& ctx) { ctx.messages.information(kDeleteHint, kInfoTitle); }

}  // namespace pelmar
