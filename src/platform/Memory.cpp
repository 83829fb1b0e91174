#include "platform/Memory.h"

#include <cstdlib>  // which says whether the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pelmar {

void keepBigBlocksApart() {
#if defined(__GLIBC__)
    // Setting it at all turns the raising off; the heap's top is given back past the same
    // bound, which a block freed before main() may have raised too.
    constexpr int kBound = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kBound);
    mallopt(M_TRIM_THRESHOLD, kBound);
#endif
}

}  // namespace pelmar
