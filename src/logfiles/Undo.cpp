#include "logfiles/Undo.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "core/BandTable.h"
#include "core/Context.h"
#include "core/Display.h"
#include "core/LogLine.h"
#include "core/Messages.h"
#include "core/SpokenText.h"
#include "logfiles/Save.h"
#include "logfiles/engine/SaveIo.h"
#include "platform/Cp1252.h"
#include "platform/LineReader.h"

namespace pelmar {

namespace fs = std::filesystem;

namespace {

// The line with field `f` emptied; nothing when the field is not there.
bool emptyField(std::string& line, int f) {
    const std::size_t open = separatorPos(line, f - 1), close = separatorPos(line, f);
    if (open == std::string::npos || close == std::string::npos) return false;
    line.erase(open + 1, close - open - 1);
    return true;
}

std::string whenText(const LocalDateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", t.day % 100, t.month % 100, t.year % 10000,
                  t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

// Call, date, band and column of a stamp, from the line the save left.
std::string qsoText(const JournalStamp& st) {
    const std::string_view khz = khzText(field(st.after, 7));
    const std::string_view band = BandTable::bandOf(khz);
    std::string text = cp1252ToUtf8(field(st.after, 2)) + "  " + gridDateText(field(st.after, 3)) + "  " +
                       cp1252ToUtf8(band.empty() ? khz : band);
    return text + (st.field == 5 ? "  QSL sent" : "  QSL received");
}

// The log's lines of the numbers asked for, read up to the last of them only: a log of
// years need not be held whole to take back a few stamps. With an index, each from its entry
// before that line, when a CR LF ends the line before it there; where one does not, the lines
// read so far are handed back, and the caller, missing some, reads the log from its start.
template <class Wanted>
bool readLines(Files& files, const fs::path& log, const Wanted& wanted, std::map<std::int64_t, std::string>& lines,
               std::string* reason, const LineIndex* index = nullptr) {
    auto input = files.openRead(log, reason);
    if (!input) return false;
    // From an entry a wanted line is a few hundred kilobytes away at most: small blocks then.
    const std::size_t block = index ? std::size_t{1} << 16 : LineReader::kBlockSize;
    std::optional<LineReader> reader;
    std::int64_t n = 1;  // the line the reader gives next
    for (const auto& entry : wanted) {
        const std::int64_t want = entry.first;
        const std::size_t k = index ? index->before(want) : 0;
        if (!reader || (k > 0 && index->lineOf(k) > n)) {
            const std::optional<std::size_t> at = saving::seekToEntry(*input, index, want);
            if (!at) {
                if (reason) *reason = input->error();
                return false;
            }
            if (reader && *at == 0) return true;  // the log changed before that entry
            n = index ? index->lineOf(*at) : 1;
            reader.emplace(*input, block);
        }
        std::string_view line;
        for (; n <= want && reader->next(line); ++n) {
            if (n == want) lines[n] = std::string(line);
        }
        if (reader->failed()) {
            if (reason) *reason = reader->error();
            return false;
        }
    }
    return true;
}

}  // namespace

UndoPlan planUndo(Files& files, const fs::path& folder, const std::string& logname, const LineIndex* index) {
    UndoPlan plan;
    std::string reason;
    Journal journal;
    const fs::path path = journalPath(folder, logname);
    if (!readJournalEnd(files, path, journal, &reason)) {
        plan.problem = failureText(kCannotReadJournal, displayPath(path), reason);
        return plan;
    }
    const JournalSave* last = journal.lastOpen();
    if (!last) return plan;
    plan.found = true;
    plan.save = *last;

    // The stamps of one line together: the save left one text there for all of them.
    std::map<std::int64_t, std::vector<const JournalStamp*>> byLine;
    for (const JournalStamp& st : plan.save.stamps) byLine[st.line].push_back(&st);
    const fs::path log = folder / pathOfName(logname);
    std::map<std::int64_t, std::string> lines;
    // Each line as the save left it; else the log may have changed before the index's entry,
    // and only a read from its start can tell.
    const auto fits = [&] {
        for (const auto& [n, stamps] : byLine) {
            auto it = lines.find(n);
            if (it == lines.end() || it->second != stamps.front()->after) return false;
        }
        return true;
    };
    bool read = readLines(files, log, byLine, lines, &reason, index);
    if (read && index && !fits()) {
        lines.clear();
        read = readLines(files, log, byLine, lines, &reason);
    }
    if (!read) {
        plan.problem = failureText(kCannotReadLog, displayPath(log), reason);
        return plan;
    }
    for (const auto& entry : byLine) {
        // Not a structured binding: the lambda below captures the stamps, which clang 14 refuses of one.
        const std::int64_t n = entry.first;
        const auto& stamps = entry.second;
        const std::string& after = stamps.front()->after;
        std::string before = after;
        bool shaped = true;
        for (const JournalStamp* st : stamps) {
            shaped = shaped && st->after == after && fieldOf(after, st->field) == st->stamp;
            shaped = shaped && emptyField(before, st->field);
        }
        auto refuse = [&](const std::string& why) {
            for (const JournalStamp* st : stamps) plan.refused.push_back({*st, why});
        };
        if (!shaped) {
            refuse(std::string(kUndoRecordOdd));
        } else if (!lines.count(n)) {
            refuse(undoNoLineText(n));
        } else if (const std::string& now = lines[n]; now == after) {
            plan.edits.push_back({n, after, before});
            for (const JournalStamp* st : stamps) plan.undone.push_back(*st);
        } else if (now == before) {
            // Taken back already: by an undo that a crash cut short and the next start finished,
            // or the log was replaced by a copy from before the save.
            for (const JournalStamp* st : stamps) plan.gone.push_back(*st);
        } else {
            refuse(undoLineChangedText(n));
        }
    }
    return plan;
}

std::string undoQuestion(const UndoPlan& plan) {
    std::string text = undoAskText(whenText(plan.save.when));
    if (!plan.undone.empty()) {
        text += std::string(kUndoTakesOut);
        listInto(text, plan.undone, qsoText);
    }
    if (!plan.gone.empty()) {
        text += std::string(kUndoGoneAlready);
        listInto(text, plan.gone, qsoText);
    }
    if (!plan.refused.empty()) {
        text += std::string(kUndoCannot);
        listInto(text, plan.refused, [](const UndoPlan::Refused& r) { return qsoText(r.stamp) + ": " + r.why; });
    }
    if (plan.undone.empty() && plan.gone.empty()) text += std::string(kUndoNothingLeft);
    return text;
}

void showUndoState(Context& ctx) {
    Journal journal;
    const bool read = readJournalEnd(ctx.files, journalPath(ctx.appFolder, ctx.state.logname), journal, nullptr);
    // A journal that cannot be read keeps the command, which then says why.
    ctx.win.UndoLastSave.enabled = !read || journal.lastOpen() != nullptr;
}

namespace {

// Takes the stamps of the save asked about back, under the save lock, which is released on
// return, before any message box can hold it open. The message to show, empty for none;
// `undone` when the log no longer holds the stamps.
std::string undoLocked(Context& ctx, const UndoPlan& asked, bool& undone) {
    undone = false;
    // The question was open without the lock: another window may have saved or undone since.
    const SaveLock lock = lockSaves(ctx.files, ctx.appFolder);
    if (!lock.held) {
        SaveResult busy;
        busy.outcome = lock.failure.what == SaveProblem::SaveBusy ? SaveOutcome::Busy : SaveOutcome::Stopped;
        busy.failure = lock.failure;
        return saveResultText(ctx, busy, Rewrite::Undo);
    }
    const UndoPlan now = planUndo(ctx.files, ctx.appFolder, ctx.state.logname, &ctx.lineIndex);
    const auto sameEdit = [](const LineEdit& a, const LineEdit& b) {
        return a.line == b.line && a.holds == b.holds && a.becomes == b.becomes;
    };
    if (!now.problem.empty()) return now.problem;
    if (!now.found || now.save.number != asked.save.number || now.undone.size() != asked.undone.size() ||
        now.gone.size() != asked.gone.size() ||
        !std::equal(now.edits.begin(), now.edits.end(), asked.edits.begin(), asked.edits.end(), sameEdit)) {
        return std::string(kUndoChangedMeanwhile);
    }
    std::string reason;
    const fs::path path = journalPath(ctx.appFolder, ctx.state.logname);
    const std::string record = formatUndone(now.save.number);
    // Written in the watch after the cut, when the rewrite gets that far, and cut off again
    // when it then does not end undone.
    const RecordInWait early(ctx.files, path, [&](const std::vector<ChangedLine>&, std::string* lines) {
        *lines = record;
        return appendToJournal(ctx.files, path, record, &reason);
    });
    if (!now.edits.empty()) {
        SaveResult r = rewriteLines(ctx.files, lock, ctx.appFolder, ctx.state.logname, now.edits, LineEnds::Kept,
                                    &ctx.lineIndex, &early.still());
        if (r.index) ctx.lineIndex = std::move(*r.index);
        if (r.lineAfterLast) ctx.state.lineno = static_cast<std::int32_t>(*r.lineAfterLast);
        if (r.outcome != SaveOutcome::Saved) return saveResultText(ctx, r, Rewrite::Undo);
    }
    undone = true;
    const JournalWrite noted = early.written() ? *early.written() : appendToJournal(ctx.files, path, record, &reason);
    if (noted != JournalWrite::Written) {
        return std::string(kCannotWriteJournal) + "\n" + displayPath(path) +
               std::string(noted == JournalWrite::NotFlushed ? kUndoNotFlushed : kUndoNotInJournal) +
               reasonLine(reason);
    }
    return {};
}

}  // namespace

void undoLastSave(Context& ctx) {
    const UndoPlan asked = planUndo(ctx.files, ctx.appFolder, ctx.state.logname, &ctx.lineIndex);
    if (!asked.problem.empty() || !asked.found) {
        ctx.messages.information(asked.problem.empty() ? std::string(kNothingToUndo) : asked.problem, kErrorTitle);
        showUndoState(ctx);
        return;
    }
    if (!ctx.messages.askYesNo(undoQuestion(asked), kUndoTitle)) return;
    bool undone = false;
    const std::string message = undoLocked(ctx, asked, undone);
    if (undone) {
        // The grid shows the stamps that are gone: the next search shows the log as it is.
        Clear_Display(ctx);
        ctx.win.ListSel.clear();
        ctx.win.inputfield.text.clear();
        ctx.win.announcement.say(undoneText(static_cast<int>(asked.undone.size() + asked.gone.size()),
                                            static_cast<int>(asked.refused.size())));
    }
    showUndoState(ctx);
    if (!message.empty()) ctx.messages.information(message, kErrorTitle);
}

}  // namespace pelmar
