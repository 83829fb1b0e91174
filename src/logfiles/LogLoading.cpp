#include "logfiles/LogLoading.h"

#include <algorithm>
#include <optional>

#include "core/Ascii.h"
#include "core/Context.h"
#include "core/CountText.h"
#include "core/Display.h"
#include "core/LineIndex.h"
#include "core/LogLine.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "logfiles/Undo.h"
#include "logfiles/engine/OpenAnew.h"
#include "logfiles/engine/SaveEngine.h"
#include "platform/LineReader.h"
#include "platform/SortedCallsBuilder.h"
#include "platform/Threads.h"

namespace pelmar {

namespace {

constexpr std::string_view kMarkerLine = "Rq4Tn8Wd2Hm6";
// A backup is written under its name with this added, and renamed when it is complete.
constexpr std::string_view kPartial = ".partial";
// A partial copy not written to for this long was left by a start that did not end.
constexpr std::int64_t kStalePartialNs = 10LL * 60 * 1000 * 1000 * 1000;
// While a save is pending, the names tried for a backup of one minute.
constexpr int kFreshNames = 1000;

bool writeBackupMarker(Context& ctx, std::string* reason) {
    auto out = openAnew(ctx.files, ctx.logPath(), ctx.appPath(kBackupMarkerFile), reason);
    if (!out) return false;
    LineWriter writer(*out);
    if (!writer.writeLine(kMarkerLine) || !writer.flush() || !out->close()) {
        if (reason) *reason = out->error();
        return false;
    }
    return true;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void removeStalePartials(Context& ctx) {
    // The marker was just written: its time is the file system's now.
    const FileStatus now = ctx.files.status(ctx.appPath(kBackupMarkerFile));
    if (!now.exists) return;
    const fs::path folder = ctx.appPath(kBackupFolder);
    for (const FolderEntry& e : ctx.files.listFolder(folder, true, nullptr)) {
        if (e.isFolder || !endsWith(e.name, std::string(".bak") + std::string(kPartial))) continue;
        const fs::path path = folder / pathOfName(e.name);
        const FileStatus left = ctx.files.status(path);
        if (left.exists && !left.isFolder && left.modifiedNs < now.modifiedNs - kStalePartialNs) {
            ctx.files.removeFile(path, nullptr);  // one that cannot go is tried again next time
        }
    }
}

// Field 2 of each line for the calls list, up to `most` lines; counts every line and notes
// where the lines begin.
class CallsListFill : public LineSink {
public:
    CallsListFill(std::int32_t most, std::int64_t stride)
        : most_(static_cast<std::uint64_t>(std::max(most, 0))),
          calls_(SortedCallsBuilder::kRunTexts, threadsToUse()),
          starts_(stride) {}

    void line(std::string_view text) override { lineEnded(text, 2); }
    void lineEnded(std::string_view text, std::size_t ending) override {
        starts_.begins(static_cast<std::int64_t>(lines_) + 1, at_);
        starts_.ended(ending == 2);
        at_ += text.size() + ending;
        if (++lines_ > most_) return;
        if (auto call = fieldOf(text, 2)) calls_.add(*call);
    }
    std::uint64_t lines() const { return lines_; }
    SortedCalls finish() { return calls_.finish(); }
    LineIndex index() { return starts_.take(); }

private:
    std::uint64_t most_;
    std::uint64_t lines_ = 0;
    std::uint64_t at_ = 0;
    SortedCallsBuilder calls_;
    LineIndexBuilder starts_;
};

fs::path backupPath(const Context& ctx, const std::string& name) {
    return ctx.appPath(kBackupFolder) / pathOfName(name);
}

// Gives the complete copy at `partial` the name `backupname`, replacing a backup of the same
// minute; while a save is pending, a name no file has ("_2", "_3", ... before ".bak"), so
// that a log that may be half written never takes the place of a good copy. Sets
// `backupname` to the name given; false with *reason set when there is none.
bool nameBackup(Context& ctx, const fs::path& partial, bool savePending, std::string* reason) {
    const std::string name = ctx.state.backupname.substr(1);
    if (!savePending) return ctx.files.renameFile(partial, backupPath(ctx, name), true, reason);
    const std::string stem = name.substr(0, name.size() - 4);  // without ".bak"
    for (int k = 1; k <= kFreshNames; ++k) {
        const std::string fresh = k == 1 ? name : stem + "_" + std::to_string(k) + ".bak";
        const fs::path target = backupPath(ctx, fresh);
        if (ctx.files.status(target).exists) continue;
        if (ctx.files.renameFile(partial, target, false, reason)) {
            ctx.state.backupname = "\\" + fresh;
            return true;
        }
        if (!ctx.files.status(target).exists) return false;  // another reason than a name just taken
    }
    if (reason) *reason = kNoFreeBackupName;
    return false;
}

// What a log that cannot be read leaves: the state of an empty log.
void loadNothing(Context& ctx) {
    ctx.win.callslist.clear();
    ctx.state.linecount = 0;
    ctx.state.usercall.clear();
    ctx.win.loginfo.caption = countText(0, " entries");
}

// Said now rather than at the first save, when the ticks of a stack of cards would be lost:
// a read-only log, one under Program Files without administrator rights, or one that
// another program holds open without letting others write. Opening it changes nothing.
void warnWhenNotWritable(Context& ctx, const fs::path& log) {
    std::string reason;
    auto out = ctx.files.openWrite(log, WriteMode::Keep, &reason);
    if (out) {
        out->close();
        return;
    }
    ctx.messages.information(failureText(kCannotWriteLog, displayPath(log), reason) + std::string(kSaveWillFail),
                             kErrorTitle);
}

}  // namespace

std::string defaultLogName(Context& ctx) {
    const std::string name(kDefaultLog);
    if (ctx.files.status(ctx.appFolder / pathOfName(name)).exists) return name;
    auto lower = [](std::string text) {
        for (char& c : text) c = asciiLower(c);
        return text;
    };
    std::vector<std::string> spellings;
    for (const FolderEntry& e : ctx.files.listFolder(ctx.appFolder, true, nullptr)) {
        if (!e.isFolder && lower(e.name) == lower(name)) spellings.push_back(e.name);
    }
    // Of two or more Pelmar cannot tell which one MixW2 writes.
    return spellings.size() == 1 ? spellings.front() : name;
}

std::string baseName(const std::string& logname) { return logname.substr(0, logname.find('.')); }

void Load_Calls_List(Context& ctx, std::int32_t mostLines) {
    SessionState& s = ctx.state;
    s.linecount = 0;
    s.usercall.clear();
    ctx.callsListLog = {};
    ctx.lineIndex.starts.clear();
    Create_Filename(ctx);
    const fs::path log = ctx.logPath();
    std::string reason;
    const FileStatus before = ctx.files.status(log);
    auto input = ctx.files.openRead(log, &reason);
    if (!input) {
        // A file that is not there gets no backup.
        loadNothing(ctx);
        ctx.messages.information(failureText(kCannotReadLog, displayPath(log), reason), kErrorTitle);
        return;
    }

    // The marker of a save that start-up could not finish still stands.
    const bool savePending = saveMarkerStands(ctx.files, ctx.appFolder);
    // Only the leading "\" separates: the rest is the log's own name, which may hold a
    // backslash where the file system allows one.
    const fs::path target = backupPath(ctx, s.backupname.substr(1));
    const fs::path partial = backupPath(ctx, s.backupname.substr(1) + std::string(kPartial));
    std::string writeReason;
    fs::path notWritten = partial;  // the file a failure names
    std::unique_ptr<OutputFile> out;
    if (!savePending && sameFile(ctx.files.status(target), ctx.files.status(log))) {
        writeReason = kIsTheLog;
        notWritten = target;
    } else {
        out = openAnew(ctx.files, log, partial, &writeReason);
    }
    CallsListFill fill(mostLines, ctx.lineIndex.stride);
    // The backup is written on a thread of its own while the calls are cut and sorted here.
    std::optional<BlockWriter> writer;
    if (out) writer.emplace(*out, true);
    const LineCopy copy = writer ? copyLinesInto(*input, *writer, LineReader::kBlockSize, &fill)
                                 : copyLines(*input, nullptr, LineReader::kBlockSize, &fill);
    const std::string readReason = copy.readFailed ? input->error() : std::string();
    input.reset();
    // The sorted runs merged while the backup's last blocks are written.
    ctx.win.callslist.replaceWith(fill.finish());
    bool backedUp = false;
    if (out) {
        const bool written = writer->finish();
        const bool closed = out->close();  // also after a failure, so that it can be removed
        if (!written || !closed) writeReason = out->error();
        if (!copy.readFailed && writeReason.empty()) {
            backedUp = nameBackup(ctx, partial, savePending, &writeReason);
            if (!backedUp) notWritten = target;  // the copy was whole; it could not take its name
        }
        // A copy that is not complete must not fill the disk.
        if (!backedUp) ctx.files.removeFile(partial, nullptr);
    }
    if (copy.readFailed) {
        // Whatever could not be read counts as not there.
        loadNothing(ctx);
        ctx.messages.information(failureText(kCannotReadLog, displayPath(log), readReason), kErrorTitle);
        return;
    }

    if (unchangedFile(before, ctx.files.status(log))) ctx.callsListLog = before;
    ctx.lineIndex = fill.index();
    s.linecount =
        static_cast<std::int32_t>(std::min<std::uint64_t>(fill.lines(), static_cast<std::uint64_t>(mostLines)));
    ctx.win.loginfo.caption = countText(s.linecount, " entries");
    if (copy.anyLine) s.usercall = fieldOf(copy.lastLine, 1).value_or(std::string_view{});
    if (fill.lines() > static_cast<std::uint64_t>(mostLines)) {
        ctx.messages.information(tooManyLinesText(mostLines, displayPath(log)), kErrorTitle);
    }
    if (!backedUp) {
        ctx.messages.information(failureText(kCannotWriteBackup, displayPath(notWritten), writeReason), kErrorTitle);
    }
    warnWhenNotWritable(ctx, log);
}

void Ensure_Backup_Folder(Context& ctx) {
    if (!writeBackupMarker(ctx, nullptr)) {
        std::string reason;
        fs::path folder = ctx.appPath(kBackupFolder);
        if (!ctx.files.createFolder(folder, &reason)) {
            ctx.messages.information(failureText(kCannotCreateBackupFolder, displayPath(folder), reason), kErrorTitle);
            return;
        }
        if (!writeBackupMarker(ctx, &reason)) {
            ctx.messages.information(
                failureText(kCannotWriteBackupMarker, displayPath(ctx.appPath(kBackupMarkerFile)), reason),
                kErrorTitle);
            return;
        }
    }
    removeStalePartials(ctx);
}

void Create_Filename(Context& ctx) {
    LocalDateTime now = ctx.clock.now();
    ctx.state.backupname =
        "\\" + baseName(ctx.state.logname) + "_Log_" + eightDigitDate(now) + "_" + fourDigitTime(now) + ".bak";
}

void resetFilters(Context& ctx) {
    ctx.state.modefilter = kAllModes;
    ctx.win.ModDisplay.caption = kAllModes;
    ctx.state.bandfilter = kAllBands;
    ctx.win.BandDisplay.caption = kAllBands;
}

void Open_Selected_Log(Context& ctx) {
    SessionState& s = ctx.state;
    ctx.win.Label18.caption = s.selname;
    s.logname = s.selname;
    ctx.win.DispFilename.caption = baseName(s.logname);
    Reset_Log_State(ctx);
    Load_Calls_List(ctx);
    resetFilters(ctx);
    showUndoState(ctx);
}

}  // namespace pelmar
