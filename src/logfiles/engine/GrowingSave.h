#pragma once

#include "logfiles/engine/SaveIo.h"

// A save that makes the log longer by g = S1 - S0 bytes: steps 7 to 10, and the finishing
// of its marker at the next start (docs/save-protocol.md).

namespace pelmar::saving {

// Steps 7 to 10, once the marker is written and the log was found as the pass read it.
// `whileStill`, when given, runs once while step 9 waits for the log's end to stand still.
Finished saveGrowing(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h,
                     const std::function<void()>* whileStill = nullptr);

// Finishes a growing save that a complete marker records, from wherever it stopped; what
// does not fit the save is left alone and reported.
Finished recoverGrowing(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h);

}  // namespace pelmar::saving
