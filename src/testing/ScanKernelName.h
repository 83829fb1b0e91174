#pragma once

#include "search/engine/ScanKernels.h"

namespace pelmar::testing {

// "plain", "SSE2", "SSE2+POPCNT" or "AVX2", for the traces of the tests.
const char* scanKernelName(ScanKernel kernel);

}  // namespace pelmar::testing
