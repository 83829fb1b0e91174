#pragma once

#include "logfiles/engine/SaveIo.h"

// A save that makes the log shorter, freeing d = S0 - S1 bytes: steps 11 to 13, and the
// finishing of its marker at the next start (docs/save-protocol.md).

namespace pelmar::saving {

// Steps 11 to 13, once the marker is written and the log was found as the pass read it.
Finished saveShortening(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h);

// Finishes a shortening save that a complete marker records, from wherever it stopped;
// what does not fit the save is left alone and reported.
Finished recoverShortening(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h);

}  // namespace pelmar::saving
