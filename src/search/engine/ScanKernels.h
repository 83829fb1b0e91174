#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace pelmar {

// The inner loops of CallScanner: where in a region of a buffer ";" + text stands next,
// and how many CRs come before it, with the instructions this processor has.

// Every kernel gives the same results. The plain one runs anywhere; the others where the
// processor has their instructions (SSE2 on every x86-64, POPCNT and AVX2 on most).
enum class ScanKernel { Plain, Sse2, Sse2Popcnt, Avx2 };

// The fastest kernel of this processor, chosen once at run time.
ScanKernel fastestScanKernel();
// Every kernel this processor runs, the plain one first.
std::vector<ScanKernel> scanKernels();

struct ScanProbe {
    const char* data;
    std::size_t limit;         // the region's lines all end with a CR before this; nothing after it is read
    std::string_view pattern;  // ";" + text
    bool impossible;           // the pattern can begin no field 2: only count the CRs
    // By field 2 and for a pattern of at most three bytes, a kernel may hand a call that is
    // longer than the text and closed by a ";" in the same step to `sink` and go on, instead
    // of returning its place; only where fewer than `sinkCrs` CRs come before it.
    const std::function<void(std::string_view call)>* sink = nullptr;
    std::size_t sinkCrs = 0;
};

// The first place in [from, to) where the pattern's first, second and last bytes stand, or
// `to`; the pattern fits the region from there. `crs` receives the number of CRs before
// that place.
//
// By field 2, only a place whose ";" is the first of its line counts, and the pattern
// must be possible and hold a text. Then `inField1` says whether `from` lies before the
// first ";" of its line, and when nothing is found it is updated to say so of `to`. The
// other finder leaves it alone.
using ScanFinder = std::size_t (*)(const ScanProbe& probe, std::size_t from, std::size_t to, bool& inField1,
                                   std::size_t& crs);

ScanFinder scanFinder(ScanKernel kernel, bool byField2);

}  // namespace pelmar
