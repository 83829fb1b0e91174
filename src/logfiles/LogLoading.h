#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace pelmar {

struct Context;

// The most lines a log may have: `linecount` and the line numbers of the search hold no more.
inline constexpr std::int32_t kMostLines = std::numeric_limits<std::int32_t>::max();

// Reads the log once: counts its lines, adds field 2 of each to the calls list, takes the
// user from the last line, and from the same blocks writes the dated backup copy, named by
// Create_Filename. The copy is written under a temporary name and named
// only when complete, so a backup name never holds a partial copy; while a save is still
// pending it never replaces an earlier backup. A log that cannot be read is reported and
// loads as an empty log; a backup that cannot be written is reported, removed, and loading
// goes on. Of a log with more than `mostLines` lines only the first `mostLines` are counted
// and listed, which is reported; the backup holds them all.
void Load_Calls_List(Context& ctx, std::int32_t mostLines = kMostLines);
// Writes the marker file, creating the backup folder when needed; reports a failure. Also
// removes the partial copies that a killed start left behind.
void Ensure_Backup_Folder(Context& ctx);
// Sets `backupname` from the log's base name and the local date and time.
void Create_Filename(Context& ctx);
// Makes the log named by `selname` the current log.
void Open_Selected_Log(Context& ctx);
// Both filters and their labels back to "All Modes" and "All Bands".
void resetFilters(Context& ctx);

// The name of the default log in the folder: "MixW2.log", or where no file has that name
// and exactly one differs from it only in letter case (MIXW2.LOG, written by a MixW2 under
// Wine on a file system that tells the cases apart), that one.
std::string defaultLogName(Context& ctx);

// The log's name up to its first ".", as the window shows it and the backups begin.
std::string baseName(const std::string& logname);

}  // namespace pelmar
