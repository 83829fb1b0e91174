#include "logfiles/LogLoading.h"

#include "core/Context.h"
#include "core/CountText.h"
#include "core/Display.h"
#include "core/LogLine.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "logfiles/OpenAnew.h"
#include "platform/LineReader.h"

namespace pelmar {

namespace {

constexpr std::string_view kMarkerLine = "Rq4Tn8Wd2Hm6";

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

}  // namespace

std::string baseName(const std::string& logname) { return logname.substr(0, logname.find('.')); }

void Load_Calls_List(Context& ctx) {
    SessionState& s = ctx.state;
    s.linecount = 0;
    std::string reason;
    auto input = ctx.files.openRead(ctx.logPath(), &reason);
    if (input) {
        LineReader reader(*input);
        std::string_view line;
        while (reader.next(line)) {
            ++s.linecount;
            if (auto call = fieldOf(line, 2)) ctx.win.callslist.addItem(*call);
        }
        if (reader.failed()) reason = reader.error();
    }
    if (!reason.empty()) {
        // Whatever could not be read counts as not there: the state of an empty log.
        ctx.win.callslist.clear();
        s.linecount = 0;
    }
    ctx.win.loginfo.caption = countText(s.linecount, " entries");
    ctx.win.callslist.item(0);  // sort the list in one go while loading
    if (!reason.empty()) {
        ctx.messages.information(failureText(kCannotReadLog, displayPath(ctx.logPath()), reason),
                                 kErrorTitle);
    }
}

void Ensure_Backup_Folder(Context& ctx) {
    if (writeBackupMarker(ctx, nullptr)) return;
    std::string reason;
    fs::path folder = ctx.appPath(kBackupFolder);
    if (!ctx.files.createFolder(folder, &reason)) {
        ctx.messages.information(failureText(kCannotCreateBackupFolder, displayPath(folder), reason),
                                 kErrorTitle);
        return;
    }
    if (!writeBackupMarker(ctx, &reason)) {
        ctx.messages.information(
            failureText(kCannotWriteBackupMarker, displayPath(ctx.appPath(kBackupMarkerFile)),
                        reason),
            kErrorTitle);
    }
}

void Create_Filename(Context& ctx) {
    LocalDateTime now = ctx.clock.now();
    ctx.state.backupname =
        "\\" + baseName(ctx.state.logname) + "_Log_" + eightDigitDate(now) + "_" + fourDigitTime(now) + ".bak";
}

void Backup_Logfile(Context& ctx) {
    Create_Filename(ctx);
    ctx.state.usercall.clear();
    // A log that cannot be opened was reported by Load_Calls_List just before; a file
    // that is not there gets no backup.
    auto input = ctx.files.openRead(ctx.logPath(), nullptr);
    if (!input) return;

    // Only the leading "\" separates: the rest is the log's own name, which may hold a
    // backslash where the file system allows one.
    fs::path target = ctx.appPath(kBackupFolder) / pathOfName(ctx.state.backupname.substr(1));
    std::string reason;
    auto out = openAnew(ctx.files, ctx.logPath(), target, &reason);
    LineCopy copy = copyLines(*input, out.get());
    if (out && reason.empty() && (copy.writeFailed || !out->close())) reason = out->error();
    if (copy.readFailed) {
        ctx.messages.information(failureText(kCannotReadLog, displayPath(ctx.logPath()),
                                             input->error()),
                                 kErrorTitle);
        return;
    }
    if (copy.anyLine) ctx.state.usercall = fieldOf(copy.lastLine, 1).value_or(std::string_view{});
    if (!reason.empty()) {
        ctx.messages.information(failureText(kCannotWriteBackup, displayPath(target), reason),
                                 kErrorTitle);
    }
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
    Backup_Logfile(ctx);
    resetFilters(ctx);
}

}  // namespace pelmar
