#pragma once

#include <string>
#include <vector>

namespace pelmar {

struct Context;

// The load handling of the backup list window: the names of the files in the backup
// folder in name order, without folders and hidden files. A folder that cannot be listed
// gives no names and a message.
std::vector<std::string> loadBackupFiles(Context& ctx);
// The selection handling of the backup list: a hint where backups are deleted.
void BackupDir_Click(Context& ctx);

}  // namespace pelmar
