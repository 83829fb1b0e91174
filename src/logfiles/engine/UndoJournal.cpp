#include "logfiles/engine/UndoJournal.h"

#include <cstdio>
#include <optional>

#include "core/LogLine.h"
#include "core/Names.h"
#include "logfiles/engine/Crc32c.h"
#include "logfiles/engine/RecordText.h"
#include "logfiles/engine/SaveEngine.h"

namespace pelmar {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kJournalLimit = std::size_t{64} << 20;
// The journal's end is read first, as much as this (some ten records of a few stamps), and
// more only when it holds no save that Undo can take back: each read is parsed whole.
constexpr std::uint64_t kTail = 4 << 10;
// A journal this large is compacted to its last saves, so that no read of it grows without end.
constexpr std::uint64_t kCompactAt = std::uint64_t{4} << 20;

// The values of a line, split at spaces; escaped values come back as their bytes.
std::vector<std::string_view> valuesOf(std::string_view line) {
    std::vector<std::string_view> values;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        values.push_back(line.substr(start, end - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return values;
}

bool parseInt(std::string_view text, std::uint64_t max, std::uint64_t& value) {
    return parseNumber(text, value) && value <= max;
}

bool parseWhen(std::string_view date, std::string_view time, LocalDateTime& when) {
    std::uint64_t d = 0, t = 0;
    if (date.size() != 8 || time.size() != 6 || !parseNumber(date, d) || !parseNumber(time, t)) return false;
    when.year = static_cast<int>(d / 10000);
    when.month = static_cast<int>(d / 100 % 100);
    when.day = static_cast<int>(d % 100);
    when.hour = static_cast<int>(t / 10000);
    when.minute = static_cast<int>(t / 100 % 100);
    when.second = static_cast<int>(t % 100);
    return true;
}

std::string timeText(const LocalDateTime& t) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d%02d%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

std::string saveLine(const JournalSave& s) {
    return "save " + std::to_string(s.number) + " " + eightDigitDate(s.when) + " " + timeText(s.when) + " " +
           std::to_string(s.stamps.size()) + " " + escapedText(s.logname, true) + "\r\n";
}

std::string stampLine(std::uint64_t number, const JournalStamp& st) {
    return "stamp " + std::to_string(number) + " " + std::to_string(st.line) + " " + std::to_string(st.field) + " " +
           escapedText(st.stamp, true) + " " + escapedText(st.after, true) + "\r\n";
}

}  // namespace

const JournalSave* Journal::lastOpen() const {
    for (auto it = saves.rbegin(); it != saves.rend(); ++it) {
        if (!it->undone) return &*it;
    }
    return nullptr;
}

fs::path journalPath(const fs::path& folder, const std::string& logname) {
    return pathBelow(folder, kBackupFolder) / pathOfName(logname + ".undo");
}

std::string formatSave(const JournalSave& save) {
    std::string body = saveLine(save);
    for (const JournalStamp& st : save.stamps) body += stampLine(save.number, st);
    Crc32c crc;
    crc.update(body);
    return body + "saved " + std::to_string(save.number) + " " + crcText(crc.value()) + "\r\n";
}

std::string formatUndone(std::uint64_t number) { return "undone " + std::to_string(number) + "\r\n"; }

Journal parseJournal(std::string_view text) {
    Journal j;
    std::optional<JournalSave> open;  // the record being read
    std::size_t expected = 0;
    Crc32c crc;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string_view::npos) break;  // a line a crash cut short
        const std::string_view line = text.substr(at, end - at);
        const std::string_view whole = text.substr(at, end + 2 - at);
        at = end + 2;
        const std::vector<std::string_view> v = valuesOf(line);
        std::uint64_t number = 0;
        if (v.size() < 2 || !parseNumber(v[1], number)) {
            open.reset();
            continue;
        }
        if (number > j.lastNumber) j.lastNumber = number;
        std::uint64_t count = 0;
        if (v[0] == "save" && v.size() == 6) {
            open.emplace();
            open->number = number;
            crc = Crc32c();
            crc.update(whole);
            if (!parseWhen(v[2], v[3], open->when) || !parseInt(v[4], 1u << 20, count) ||
                !unescapedText(v[5], open->logname)) {
                open.reset();
            }
            expected = count;
        } else if (v[0] == "stamp" && v.size() == 6 && open && open->number == number) {
            JournalStamp st;
            std::uint64_t lineNo = 0, field = 0;
            if (!parseInt(v[2], std::uint64_t{1} << 62, lineNo) || !parseInt(v[3], 6, field) ||
                (field != 5 && field != 6) || !unescapedText(v[4], st.stamp) || !unescapedText(v[5], st.after)) {
                open.reset();
                continue;
            }
            st.line = static_cast<std::int64_t>(lineNo);
            st.field = static_cast<int>(field);
            crc.update(whole);
            open->stamps.push_back(std::move(st));
        } else if (v[0] == "saved" && v.size() == 3 && open && open->number == number) {
            std::uint32_t value = 0;
            if (parseCrc(v[2], value) && value == crc.value() && open->stamps.size() == expected) {
                j.saves.push_back(std::move(*open));
            }
            open.reset();
        } else if (v[0] == "undone" && v.size() == 2) {
            for (JournalSave& s : j.saves) {
                if (s.number == number) s.undone = true;
            }
            open.reset();
        } else {
            open.reset();
        }
    }
    return j;
}

namespace {

bool readText(Files& files, const fs::path& path, std::string& text, std::string* reason) {
    text.clear();
    auto in = files.openRead(path, reason);
    if (!in) return false;
    char buf[1 << 14];
    while (true) {
        const long long n = in->read(buf, sizeof buf);
        if (n < 0) {
            if (reason) *reason = in->error();
            return false;
        }
        if (n == 0) return true;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kJournalLimit) {
            if (reason) *reason = "the file is too large";
            return false;
        }
    }
}

}  // namespace

bool readJournal(Files& files, const fs::path& path, Journal& journal, std::string* reason) {
    journal = {};
    if (!files.status(path).exists) return true;
    std::string text;
    if (!readText(files, path, text, reason)) return false;
    journal = parseJournal(text);
    return true;
}

namespace {

// The journal's last `bytes` from its first whole line on (all of it when it is no longer),
// and its size; false with *reason when it cannot be read.
bool readTail(Files& files, const fs::path& path, std::uint64_t bytes, std::string& text, std::uint64_t& size,
              std::string* reason) {
    text.clear();
    auto in = files.openRead(path, reason);
    if (!in) return false;
    const FileStatus st = in->status();
    size = st.size;
    const std::uint64_t from = st.exists && st.size > bytes ? st.size - bytes : 0;
    if (from > 0 && !in->seek(from)) {
        if (reason) *reason = in->error();
        return false;
    }
    char buf[1 << 14];
    for (;;) {
        const long long n = in->read(buf, sizeof buf);
        if (n < 0) {
            if (reason) *reason = in->error();
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kJournalLimit) {
            if (reason) *reason = "the file is too large";
            return false;
        }
    }
    if (from > 0) {
        // What precedes the first line end is the end of a line cut by the tail's start.
        const std::size_t first = text.find("\r\n");
        text.erase(0, first == std::string::npos ? text.size() : first + 2);
    }
    return true;
}

}  // namespace

bool readJournalEnd(Files& files, const fs::path& path, Journal& journal, std::string* reason, bool lastOpen) {
    journal = {};
    if (!files.status(path).exists) return true;
    for (std::uint64_t bytes = kTail;; bytes *= 4) {
        std::string text;
        std::uint64_t size = 0;
        if (!readTail(files, path, bytes, text, size, reason)) return false;
        journal = parseJournal(text);
        // Numbers only grow, so the end holds the highest; a save not taken back may stand
        // further up only when every save of the end was taken back.
        if (bytes >= size || (journal.lastNumber > 0 && (!lastOpen || journal.lastOpen()))) return true;
    }
}

JournalWrite appendToJournal(Files& files, const fs::path& path, std::string_view lines, std::string* reason) {
    std::uint64_t keep = 0;
    std::unique_ptr<OutputFile> out;
    const bool created = !files.status(path).exists;
    if (!created) {
        // Where the last whole line ends: in the journal's end, or, for a line longer than
        // that, further up.
        for (std::uint64_t bytes = kTail;; bytes *= 4) {
            std::string text;
            std::uint64_t size = 0;
            if (!readTail(files, path, bytes + 2, text, size, reason)) return JournalWrite::NotWritten;
            const std::size_t last = text.rfind("\r\n");
            if (last != std::string::npos || bytes + 2 >= size) {
                keep = last == std::string::npos ? 0 : size - text.size() + last + 2;
                break;
            }
        }
        out = files.openWrite(path, WriteMode::Own, reason);
    } else {
        if (!files.status(path.parent_path()).exists && !files.createFolder(path.parent_path(), reason)) {
            return JournalWrite::NotWritten;
        }
        out = files.openWrite(path, WriteMode::Truncate, reason);
    }
    if (!out) return JournalWrite::NotWritten;
    if (!out->truncate(keep) || !out->seek(keep) || !out->write(lines.data(), lines.size())) {
        if (reason) *reason = out->error();
        return JournalWrite::NotWritten;
    }
    if (!out->sync() || !out->close()) {
        if (reason) *reason = out->error();
        return JournalWrite::NotFlushed;
    }
    // The folder after the file: the file's flush takes its new name to the disk with it on
    // most systems, and the folder's is then all but free.
    if (created && !files.syncFolder(path.parent_path(), reason)) return JournalWrite::NotFlushed;
    return JournalWrite::Written;
}

std::vector<JournalStamp> stampsOf(const std::vector<ChangedLine>& changed, std::string_view stamp) {
    std::vector<JournalStamp> stamps;
    for (const ChangedLine& c : changed) {
        for (int f : {5, 6}) {
            if (field(c.before, f).empty() && fieldOf(c.after, f) == stamp) {
                stamps.push_back({c.line, f, std::string(stamp), c.after});
            }
        }
    }
    return stamps;
}

JournalWrite recordSave(Files& files, const fs::path& folder, const std::string& logname, const LocalDateTime& when,
                        std::vector<JournalStamp> stamps, std::string* reason, std::string* record) {
    if (stamps.empty()) return JournalWrite::Written;
    const fs::path path = journalPath(folder, logname);
    Journal j;
    if (!readJournalEnd(files, path, j, reason, false)) return JournalWrite::NotWritten;
    const std::string lines = formatSave({j.lastNumber + 1, when, logname, std::move(stamps), false});
    if (record) *record = lines;
    if (files.status(path).size >= kCompactAt) return compactJournal(files, path, lines, reason);
    return appendToJournal(files, path, lines, reason);
}

RecordInWait::RecordInWait(Files& files, fs::path journal, Write write)
    : still_{[this, write = std::move(write)](const std::vector<ChangedLine>& changed) {
                 written_ = write(changed, &lines_);
             },
             [this, &files, journal = std::move(journal)] {
                 if (written_ != JournalWrite::NotWritten && !lines_.empty())
                     takeBackRecord(files, journal, lines_, nullptr);
                 written_.reset();
                 lines_.clear();
             }} {}

bool takeBackRecord(Files& files, const fs::path& path, std::string_view record, std::string* reason) {
    // The record is the journal's last lines whether it was appended or a compaction wrote it;
    // the line end before it marks where it begins.
    std::string tail;
    std::uint64_t size = 0;
    if (!readTail(files, path, record.size() + 2, tail, size, reason)) return false;
    if (tail != record) return false;
    auto out = files.openWrite(path, WriteMode::Own, reason);
    if (!out) return false;
    if (!out->truncate(size - record.size()) || !out->sync() || !out->close()) {
        if (reason) *reason = out->error();
        return false;
    }
    return true;
}

JournalWrite compactJournal(Files& files, const fs::path& path, std::string_view lines, std::string* reason) {
    Journal j;
    if (!readJournal(files, path, j, reason)) return JournalWrite::NotWritten;
    std::string kept;
    const std::size_t from = j.saves.size() > kKeptSaves ? j.saves.size() - kKeptSaves : 0;
    for (std::size_t i = from; i < j.saves.size(); ++i) {
        kept += formatSave(j.saves[i]);
        if (j.saves[i].undone) kept += formatUndone(j.saves[i].number);
    }
    kept += lines;
    // Written whole under a name of its own and renamed over the journal: a crash leaves the
    // one or the other, never a part.
    fs::path fresh = path;
    fresh += ".new";
    auto out = files.openWrite(fresh, WriteMode::Truncate, reason);
    if (!out) return JournalWrite::NotWritten;
    if (!out->write(kept.data(), kept.size()) || !out->sync() || !out->close()) {
        if (reason) *reason = out->error();
        files.removeFile(fresh, nullptr);
        return JournalWrite::NotWritten;
    }
    if (!files.renameFile(fresh, path, true, reason)) {
        files.removeFile(fresh, nullptr);
        return JournalWrite::NotWritten;
    }
    return files.syncFolder(path.parent_path(), reason) ? JournalWrite::Written : JournalWrite::NotFlushed;
}

}  // namespace pelmar
