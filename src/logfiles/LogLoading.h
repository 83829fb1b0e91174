#pragma once

#include <string>

namespace pelmar {

struct Context;

// Counts the log's lines and adds field 2 of each to the calls list. A log that cannot
// be read is reported in a message box and loads as an empty log.
void Load_Calls_List(Context& ctx);
// Writes the marker file, creating the backup folder when needed; reports a failure.
void Ensure_Backup_Folder(Context& ctx);
// Copies the log into a dated backup file and takes the user from the last line;
// a backup that cannot be written is reported, and loading goes on.
void Backup_Logfile(Context& ctx);
// Sets `backupname` from the log's base name and the local date and time.
void Create_Filename(Context& ctx);
// Makes the log named by `selname` the current log.
void Open_Selected_Log(Context& ctx);
// Both filters and their labels back to "All Modes" and "All Bands".
void resetFilters(Context& ctx);

// The log's name up to its first ".", as the window shows it and the backups begin.
std::string baseName(const std::string& logname);

}  // namespace pelmar
