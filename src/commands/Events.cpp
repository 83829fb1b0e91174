/*
 * Ties the window's controls to their commands and runs each event's handler inside a
 * HandlerScope.
 */
#include "commands/Events.h"

#include "commands/CallsList.h"
#include "commands/Commands.h"
#include "commands/LogFileList.h"
#include "core/HandlerScope.h"

namespace pelmar {

void connectSelectionHandlers(Context& ctx) {
    // The handlers keep ctx by reference, so it must outlive them.
    ctx.win.callslist.setSelectionHandler([&ctx] { Callslist_Click(ctx); });
    ctx.win.ListOfLogfiles.setSelectionHandler([&ctx] { ListOfLogfiles_Click(ctx); });
    ctx.win.SelOpen.onClick = [&ctx] { SelOpen_Click(ctx); };
}

void handleEvent(Context& ctx, const std::function<void()>& handler) {
    const HandlerScope running(ctx);
    handler();
}

}  // namespace pelmar
