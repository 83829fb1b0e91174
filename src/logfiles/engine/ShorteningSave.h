#pragma once

#include <chrono>

#include "logfiles/engine/SaveIo.h"

// A save that makes the log shorter, freeing d = S0 - S1 bytes: steps 11 to 13, and the
// finishing of its marker at the next start (docs/save-protocol.md).

namespace pelmar::saving {

// Steps 11 to 13, once the marker is written and the log was found as the pass read it.
// `whileStill`, when given, runs once in the watch after the first cut.
Finished saveShortening(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h,
                        const std::function<void()>* whileStill = nullptr);

// Finishes a shortening save that a complete marker records, from wherever it stopped;
// what does not fit the save is left alone and reported.
Finished recoverShortening(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h);

// How long the cut chases a host that never pauses before the save is taken back: at most so
// many rounds, and after the first few no longer than so long. Tests that stop such a save at
// each of its writes lower the rounds, so that a slow system (Wine) reaches the taking back
// in a few; the marker's bound holds for any number up to the default.
struct ChaseLimits {
    int rounds = kMostCarryRounds;
    std::chrono::milliseconds time = kLockWait;
};
ChaseLimits& chaseLimits();

}  // namespace pelmar::saving
