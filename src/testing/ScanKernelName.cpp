/*
 * Turns a scan kernel into a fixed text.
 */
#include "testing/ScanKernelName.h"

namespace pelmar::testing {

const char* scanKernelName(ScanKernel kernel) {
    switch (kernel) {
        case ScanKernel::Plain: return "plain";
        case ScanKernel::Sse2: return "SSE2";
        case ScanKernel::Sse2Popcnt: return "SSE2+POPCNT";
        case ScanKernel::Avx2: return "AVX2";
    }
    // Reached only by a value that is none of the enumerators above.
    return "?";
}

}  // namespace pelmar::testing
