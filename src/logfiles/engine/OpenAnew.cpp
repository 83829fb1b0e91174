#include "logfiles/engine/OpenAnew.h"

#include "core/Messages.h"

namespace pelmar {

std::unique_ptr<OutputFile> openAnew(Files& files, const fs::path& log, const fs::path& path, std::string* reason,
                                     WriteMode mode) {
    // Writing it would write over the log, as when the log is a link to a backup or to temp.dat.
    if (sameFile(files.status(path), files.status(log))) {
        if (reason) *reason = kIsTheLog;
        return nullptr;
    }
    return files.openWrite(path, mode, reason);
}

}  // namespace pelmar
