#include "commands/StartUp.h"

#include "core/Context.h"
#include "core/Names.h"
#include "logfiles/DateStamp.h"
#include "logfiles/LogLoading.h"
#include "logfiles/ModesFile.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"

namespace pelmar {

namespace {

const std::string kThirteen(13, ' ');
constexpr const char* kCredit = "QSL keeper for MixW2 logs";

}  // namespace

void composeTitle(Context& ctx) {
    ctx.win.caption = ctx.win.caption + kThirteen + "Version " + ctx.state.version + kThirteen + kCredit + kThirteen +
                      "User: " + ctx.state.usercall;
}

void startUp(Context& ctx) {
    const std::string name = defaultLogName(ctx);
    startUp(ctx, name);
    // Said where it stays in sight: the log is not the file of the usual name.
    if (name != kDefaultLog) ctx.win.caption += kThirteen + "Log file: " + name;
}

void startUp(Context& ctx, const std::string& logname) {
    SessionState& s = ctx.state;
    // A save cut short by a crash is finished (or reported) before any log is read.
    finishInterruptedSave(ctx);
    s.logname = logname;
    ctx.win.Label18.caption = logname;
    ctx.win.DispFilename.caption = baseName(s.logname);
    // The folder first: the backup is written while the log is read for the calls list.
    Ensure_Backup_Folder(ctx);
    Load_Calls_List(ctx);
    ctx.win.callslist.setSelectedIndex(-1);
    Detect_Date_Order(ctx);
    Make_Date_Stamp(ctx);
    Load_Modes(ctx);
    Fill_Menu_Modes(ctx);
    s.version = kVersion;
    composeTitle(ctx);
    resetFilters(ctx);
    showUndoState(ctx);
}

}  // namespace pelmar
