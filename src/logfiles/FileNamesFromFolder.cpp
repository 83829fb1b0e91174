/*
 * Lists a folder's files by extension: the pattern is cut into upper-cased entries, and each file
 * name's own extension is compared with them, so letter case does not matter.
 */
#include "logfiles/FileNamesFromFolder.h"

#include "core/Ascii.h"
#include "core/Context.h"

namespace pelmar {

namespace {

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
    // Runs at least once, so an empty pattern gives one empty entry, which matches only names
    // ending in a dot.
    for (std::size_t start = 0;;) {
        std::size_t end = rest.find(';', start);
        entries.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return entries;
}

}  // namespace

int FileNamesFromFolder(Context& ctx, const std::filesystem::path& Folder, const std::string& Pattern,
                        std::vector<std::string>& sArray, bool Hidden) {
    (void)sArray;  // a placeholder the callers pass; it stays untouched
    const std::vector<std::string> entries = extensionEntries(Pattern);
    int added = 0;
    for (const FolderEntry& e : ctx.files.listFolder(Folder, Hidden, nullptr)) {
        if (e.isFolder || e.name == "." || e.name == "..") continue;
        // The last dot counts: "a.log.bak" has the extension BAK. Names without a dot are skipped,
        // even for "*".
        std::size_t dot = e.name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string extension = asciiUpperCased(e.name.substr(dot + 1));
        for (const std::string& entry : entries) {
            if (entry == "*" || entry == extension) {
                ctx.win.ListOfLogfiles.addItem(e.name);
                ++added;
                // Stops at the first match, so "*.log;*.LOG", which gives LOG twice, adds a name
                // once.
                break;
            }
        }
    }
    return added;
}

}  // namespace pelmar
