#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pelmar {

struct Context;

// The "Select Logfile" menu command: opens the list of log files, or closes it.
void SelLogFile_Click(Context& ctx);
// Adds the names of the folder's files whose extension is in the pattern to ListOfLogfiles
// and returns how many. A folder that cannot be listed adds nothing.
int FileNamesFromFolder(Context& ctx, const std::filesystem::path& Folder, const std::string& Pattern,
                        std::vector<std::string>& sArray, bool Hidden);
void Display_ListOfLogfiles(Context& ctx);
// The list's selection handling: the current log's name closes the list, another name is
// loaded; a selection of none does nothing. A log that cannot be loaded is reported.
void ListOfLogfiles_Click(Context& ctx);
// "Delete Backup LogFiles": deletes PelmarBackup/*.bak; every failure is ignored.
void DelBakFiles_Click(Context& ctx);

}  // namespace pelmar
