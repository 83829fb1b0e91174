#pragma once

#include "logfiles/engine/SaveIo.h"

// The marker of an earlier Pelmar (version 1), whose temp.dat holds the whole new text
// (docs/save-protocol.md).

namespace pelmar::saving {

// It wrote the log's growth first, then the rest in place: the log is old, partly grown, half
// rewritten or complete, unless someone changed it since. Finishes it as that Pelmar would
// have, or reports it and leaves every file alone.
RecoveryResult finishOldSave(Files& files, const SavePaths& p, const SaveMarker& m);

}  // namespace pelmar::saving
