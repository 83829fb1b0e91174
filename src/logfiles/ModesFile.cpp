/*
 * Turns the text of the modes file into captions for the mode menu. Load_Modes reads the whole
 * file, has readModeItems split it and leaves the names and their count in the session state.
 * Fill_Menu_Modes works from that state alone, so it has to run after the load. Names and menu
 * items are both numbered from 1.
 */
#include "logfiles/ModesFile.h"

#include "core/Context.h"
#include "core/Messages.h"
#include "core/Names.h"

namespace pelmar {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Past the delimiter that ends an item at `pos`: a comma, or one line end (CR LF counts once).
std::size_t skipDelimiter(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return pos;
    if (text[pos] == ',') return pos + 1;
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') return pos + 2;
    return pos + 1;
}

// Line ends count as blank here, so empty lines after the last name add nothing, while an empty
// line before a later name still gives an empty item.
bool onlyBlankLeft(std::string_view text, std::size_t pos) {
    for (; pos < text.size(); ++pos) {
        if (!isBlank(text[pos]) && !isLineEnd(text[pos])) return false;
    }
    return true;
}

// On failure `bytes` may already hold what was read before the error.
bool readWhole(Context& ctx, const fs::path& path, std::string& bytes, std::string& reason) {
    auto input = ctx.files.openRead(path, &reason);
    if (!input) return false;
    char buffer[4096];
    for (;;) {
        long long n = input->read(buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            reason = input->error();
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::vector<std::string> readModeItems(std::string_view text, std::size_t max) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    // Each round passes a delimiter or reaches the end of the text, so the loop ends. Empty items
    // count towards `max`: "A,,B" gives "A", "" and "B".
    while (items.size() < max && !onlyBlankLeft(text, pos)) {
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        std::string item;
        if (pos < text.size() && text[pos] == '"') {
            std::size_t close = ++pos;
            while (close < text.size() && text[close] != '"' && !isLineEnd(text[close])) ++close;
            item.assign(text.substr(pos, close - pos));
            // Without a closing quote the item stops at the line end, which stays in place for
            // skipDelimiter.
            pos = close < text.size() && text[close] == '"' ? close + 1 : close;
            // Whatever stands between the closing quote and the delimiter is not part of the name.
            while (pos < text.size() && text[pos] != ',' && !isLineEnd(text[pos])) ++pos;
        } else {
            std::size_t end = pos;
            while (end < text.size() && text[end] != ',' && !isLineEnd(text[end])) ++end;
            std::size_t last = end;
            while (last > pos && isBlank(text[last - 1])) --last;
            item.assign(text.substr(pos, last - pos));
            pos = end;
        }
        pos = skipDelimiter(text, pos);
        items.push_back(std::move(item));
    }
    return items;
}

void Load_Modes(Context& ctx) {
    SessionState& s = ctx.state;
    // Reset first, so that a missing or unreadable file leaves no names of an earlier load
    // counted.
    s.modecount = 0;
    const fs::path path = ctx.appPath(kModesFile);
    if (!ctx.files.status(path).exists) return;  // no modes file: the menu keeps its separators
    std::string bytes;
    std::string reason;
    if (!readWhole(ctx, path, bytes, reason)) {
        ctx.messages.information(failureText(kCannotReadModes, displayPath(path), reason), kErrorTitle);
        return;
    }
    // The limit keeps the index, raised before use, within 1 to kModeNames.
    for (std::string& name : readModeItems(bytes, kModeNames)) s.modenames[++s.modecount] = std::move(name);
}

void Fill_Menu_Modes(Context& ctx) {
    for (int i = 1; i <= ctx.state.modecount; ++i) ctx.win.mode[i].caption = ctx.state.modenames[i];
    if (ctx.state.modecount > 0) {
        for (int i = ctx.state.modecount + 1; i <= kModeNames; ++i) ctx.win.mode[i].visible = false;
    }
}

}  // namespace pelmar
