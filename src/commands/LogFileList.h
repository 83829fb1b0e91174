#pragma once

namespace pelmar {

struct Context;

// The "Select Logfile" menu command: opens the list of log files, or closes it.
void SelLogFile_Click(Context& ctx);
void Display_ListOfLogfiles(Context& ctx);
// The list's selection handling: the current log's name closes the list, another name is
// loaded; a selection of none does nothing. A log that cannot be loaded is reported.
void ListOfLogfiles_Click(Context& ctx);
// "Delete Backup LogFiles": deletes PelmarBackup/*.bak; every failure is ignored.
void DelBakFiles_Click(Context& ctx);

}  // namespace pelmar
