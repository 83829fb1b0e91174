#pragma once

#include <string>

#include "logfiles/engine/SaveMarker.h"

namespace pelmar::testing {

// What follows the first part of a marker, shortest form: the second part, or for a
// shortening save the records that give the same state.
std::string formatRecords(const SaveMarker& marker);

}  // namespace pelmar::testing
