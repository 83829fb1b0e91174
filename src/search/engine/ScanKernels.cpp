#include "search/engine/ScanKernels.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define PELMAR_X86_64 1
#endif

// GCC and clang compile single functions for more instructions than the build's own and
// tell at run time whether the processor has them, so one binary runs on any x86-64.
#if defined(PELMAR_X86_64) && defined(__GNUC__)
#define PELMAR_DISPATCH 1
#define PELMAR_INLINE inline __attribute__((always_inline))
#define PELMAR_TARGET(features) __attribute__((target(features)))
#else
#define PELMAR_INLINE inline
#endif

namespace pelmar {

namespace {

// Without the instruction a popcount would be a library call: a few shifts and adds instead.
template <bool kHardware>
PELMAR_INLINE int popcount64(std::uint64_t x) {
    if constexpr (kHardware) {
        return std::popcount(x);
    } else {
        x -= (x >> 1) & 0x5555555555555555ull;
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<int>((x * 0x0101010101010101ull) >> 56);
    }
}

// Of the ";" marked in `semis`, those that are the first of their line. A line begins
// after each CR marked in `crs`, and at bit 0 when `inField1`, which then tells the same
// of the bit after the last. From each line's start a carry runs through the other bytes
// and stops at the first ";" or CR, which it sets.
PELMAR_INLINE std::uint64_t firstSemis(std::uint64_t crs, std::uint64_t semis, bool& inField1) {
    const std::uint64_t others = ~(crs | semis);
    const std::uint64_t sum = others + (crs << 1 | (inField1 ? 1u : 0u));
    inField1 = sum < others || (crs >> 63) != 0;
    return sum & semis;
}

// The pattern's second and last bytes at a ";"; the vector steps test the same three bytes.
PELMAR_INLINE bool nearlyFits(const ScanProbe& q, std::size_t at) {
    const std::size_t m = q.pattern.size();
    return at + m <= q.limit && q.data[at + (m > 1 ? 1 : 0)] == q.pattern[m > 1 ? 1 : 0] &&
           q.data[at + m - 1] == q.pattern[m - 1];
}

// Byte by byte from i: the plain kernel, and the last bytes of a region for the others.
template <bool kByField2>
PELMAR_INLINE std::size_t scalarFind(const ScanProbe& q, std::size_t i, std::size_t to, bool& inField1,
                                     std::size_t& count) {
    const char* d = q.data;
    for (; i < to; ++i) {
        if (d[i] == '\r') {
            ++count;
            inField1 = true;
        } else if (d[i] == ';') {
            const bool first = inField1;
            inField1 = false;
            if (!q.impossible && (first || !kByField2) && nearlyFits(q, i)) return i;
        }
    }
    return to;
}

template <bool kByField2>
std::size_t findPlain(const ScanProbe& q, std::size_t from, std::size_t to, bool& inField1, std::size_t& crs) {
    bool field1 = inField1;
    std::size_t count = 0;
    const std::size_t at = scalarFind<kByField2>(q, from, to, field1, count);
    if (kByField2) inField1 = field1;
    crs = count;
    return at;
}

#ifdef PELMAR_X86_64

// Hands the hits of the step at `i` to the probe's sink, first to last, while each is a call
// longer than the text whose closing ";" comes in the same step before any CR; returns the
// first hit that is not, or 64. Out of line, so that the vector loop keeps its registers.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
int handToSink(const ScanProbe& q, std::size_t i, std::uint64_t hits, std::uint64_t crs64, std::uint64_t semis) {
    for (; hits != 0; hits &= hits - 1) {
        const int bit = std::countr_zero(hits);
        const std::uint64_t ends = (crs64 | semis) & ~((std::uint64_t{2} << bit) - 1);  // after the hit; none after 63
        if (ends == 0) return bit;
        const int close = std::countr_zero(ends);
        if ((semis >> close & 1) == 0 || static_cast<std::size_t>(close - bit) <= q.pattern.size()) return bit;
        (*q.sink)(std::string_view(q.data + i + static_cast<std::size_t>(bit) + 1,
                                   static_cast<std::size_t>(close - bit - 1)));
    }
    return 64;
}

// Where the steps of 64 bytes from i end: each reads up to m + 63 bytes from its start.
PELMAR_INLINE std::size_t stepsEnd(const ScanProbe& q, std::size_t to) {
    const std::size_t m = q.pattern.size();
    return q.limit + 1 >= m ? std::min(to, q.limit + 1 - m) : 0;
}

constexpr std::size_t kNone = ~std::size_t{0};

// 64 places a step. A place is looked at only where its first, second and last bytes fit
// the pattern, which is rare; by field 2 only where its ";" is also the first of its line.
// Otherwise by field 2 the CRs are counted from their bit mask, and else summed in
// byte-wide lanes, at most four per lane a step, so the lanes are emptied every 63 steps.
template <bool kPopcnt, bool kByField2>
PELMAR_INLINE std::size_t sse2Find(const ScanProbe& q, std::size_t from, std::size_t to, bool& inField1,
                                   std::size_t& crs) {
    const char* d = q.data;
    const std::size_t m = q.pattern.size();
    const char* p = q.pattern.data();
    const std::size_t second = m > 1 ? 1 : 0;  // an empty text has no second byte
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i semi = _mm_set1_epi8(';');
    const __m128i secondByte = _mm_set1_epi8(p[second]);
    const __m128i lastByte = _mm_set1_epi8(p[m - 1]);
    auto load = [d](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at)); };
    auto textBytes = [&](std::size_t at) {
        return _mm_and_si128(_mm_cmpeq_epi8(load(at + second), secondByte), _mm_cmpeq_epi8(load(at + m - 1), lastByte));
    };
    auto bits = [](__m128i a, __m128i b, __m128i c, __m128i e) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(a))) |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b))) << 16 |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))) << 32 |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(e))) << 48;
    };
    bool field1 = inField1;  // a local, which the stores of no char can change
    std::size_t count = 0;
    std::size_t i = from;
    const std::size_t stop = stepsEnd(q, to);
    if constexpr (kByField2) {
        for (; i + 64 <= stop; i += 64) {
            const __m128i x0 = load(i), x1 = load(i + 16), x2 = load(i + 32), x3 = load(i + 48);
            const std::uint64_t crs64 =
                bits(_mm_cmpeq_epi8(x0, cr), _mm_cmpeq_epi8(x1, cr), _mm_cmpeq_epi8(x2, cr), _mm_cmpeq_epi8(x3, cr));
            const std::uint64_t semis = bits(_mm_cmpeq_epi8(x0, semi), _mm_cmpeq_epi8(x1, semi),
                                             _mm_cmpeq_epi8(x2, semi), _mm_cmpeq_epi8(x3, semi));
            std::uint64_t hits = firstSemis(crs64, semis, field1) &
                                 bits(textBytes(i), textBytes(i + 16), textBytes(i + 32), textBytes(i + 48));
            const std::size_t stepCrs = static_cast<std::size_t>(popcount64<kPopcnt>(crs64));
            if (hits != 0) {
                // Near the line limit every hit goes back, which checks it.
                const int bit = q.sink && count + stepCrs < q.sinkCrs ? handToSink(q, i, hits, crs64, semis)
                                                                      : std::countr_zero(hits);
                if (bit < 64) {
                    crs =
                        count + static_cast<std::size_t>(popcount64<kPopcnt>(crs64 & ((std::uint64_t{1} << bit) - 1)));
                    return i + static_cast<std::size_t>(bit);
                }
            }
            count += stepCrs;
        }
    } else {
        __m128i sums = _mm_setzero_si128();
        auto total = [&] {
            const __m128i s = _mm_sad_epu8(sums, _mm_setzero_si128());
            return static_cast<std::size_t>(_mm_cvtsi128_si32(s)) +
                   static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
        };
        auto places = [&](std::size_t at, __m128i x) { return _mm_and_si128(_mm_cmpeq_epi8(x, semi), textBytes(at)); };
        const bool look = !q.impossible;
        int steps = 0;
        for (; i + 64 <= stop; i += 64) {
            const __m128i x0 = load(i), x1 = load(i + 16), x2 = load(i + 32), x3 = load(i + 48);
            const __m128i c0 = _mm_cmpeq_epi8(x0, cr), c1 = _mm_cmpeq_epi8(x1, cr);
            const __m128i c2 = _mm_cmpeq_epi8(x2, cr), c3 = _mm_cmpeq_epi8(x3, cr);
            sums = _mm_sub_epi8(sums, _mm_add_epi8(_mm_add_epi8(c0, c1), _mm_add_epi8(c2, c3)));
            if (look) {
                const __m128i h0 = places(i, x0), h1 = places(i + 16, x1);
                const __m128i h2 = places(i + 32, x2), h3 = places(i + 48, x3);
                if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) != 0) {
                    const int bit = std::countr_zero(bits(h0, h1, h2, h3));
                    // The CRs of these 64 bytes at or after the place are not before it.
                    crs = count + total() - static_cast<std::size_t>(popcount64<kPopcnt>(bits(c0, c1, c2, c3) >> bit));
                    return i + static_cast<std::size_t>(bit);
                }
            }
            if (++steps == 63) {
                count += total();
                sums = _mm_setzero_si128();
                steps = 0;
            }
        }
        count += total();
    }
    const std::size_t at = scalarFind<kByField2>(q, i, to, field1, count);
    if (kByField2) inField1 = field1;
    crs = count;
    return at;
}

template <bool kByField2>
std::size_t findSse2(const ScanProbe& q, std::size_t from, std::size_t to, bool& inField1, std::size_t& crs) {
    return sse2Find<false, kByField2>(q, from, to, inField1, crs);
}

#endif  // PELMAR_X86_64

#ifdef PELMAR_DISPATCH

#define PELMAR_AVX2 PELMAR_TARGET("avx2,bmi,popcnt")

template <bool kByField2>
PELMAR_TARGET("popcnt")
std::size_t findSse2Popcnt(const ScanProbe& q, std::size_t from, std::size_t to, bool& inField1, std::size_t& crs) {
    return sse2Find<true, kByField2>(q, from, to, inField1, crs);
}

PELMAR_AVX2 PELMAR_INLINE __m256i load32(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

PELMAR_AVX2 PELMAR_INLINE std::uint64_t bits64(__m256i low, __m256i high) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(low))) |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(high))) << 32;
}

PELMAR_AVX2 PELMAR_INLINE std::size_t laneTotal(__m256i sums) {
    const __m256i s = _mm256_sad_epu8(sums, _mm256_setzero_si256());
    const __m128i t = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    return static_cast<std::size_t>(_mm_cvtsi128_si64(t)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(t, t)));
}

// By field 2: the ";" that open field 2 and are followed by the text's first byte (and its
// last, when it has more than two).
template <bool kLast>
PELMAR_AVX2 PELMAR_INLINE std::size_t avx2Field2Steps(const ScanProbe& q, std::size_t& i, std::size_t stop,
                                                      bool& field1, std::size_t& count) {
    const char* d = q.data;
    const std::size_t m = q.pattern.size();
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i semi = _mm256_set1_epi8(';');
    const __m256i firstByte = _mm256_set1_epi8(q.pattern[1]);
    const __m256i lastByte = _mm256_set1_epi8(q.pattern[m - 1]);
    for (; i + 64 <= stop; i += 64) {
        const char* at = d + i;
        const __m256i x0 = load32(at), x1 = load32(at + 32);
        const std::uint64_t crs64 = bits64(_mm256_cmpeq_epi8(x0, cr), _mm256_cmpeq_epi8(x1, cr));
        const std::uint64_t semis = bits64(_mm256_cmpeq_epi8(x0, semi), _mm256_cmpeq_epi8(x1, semi));
        __m256i h0 = _mm256_cmpeq_epi8(load32(at + 1), firstByte);
        __m256i h1 = _mm256_cmpeq_epi8(load32(at + 33), firstByte);
        if (kLast) {
            h0 = _mm256_and_si256(h0, _mm256_cmpeq_epi8(load32(at + m - 1), lastByte));
            h1 = _mm256_and_si256(h1, _mm256_cmpeq_epi8(load32(at + 32 + m - 1), lastByte));
        }
        const std::uint64_t hits = firstSemis(crs64, semis, field1) & bits64(h0, h1);
        const auto stepCrs = static_cast<std::size_t>(std::popcount(crs64));
        if (hits != 0) {
            // Near the line limit every hit goes back, which checks it.
            const int bit =
                q.sink && count + stepCrs < q.sinkCrs ? handToSink(q, i, hits, crs64, semis) : std::countr_zero(hits);
            if (bit < 64) {
                count += static_cast<std::size_t>(std::popcount(crs64 & ((std::uint64_t{1} << bit) - 1)));
                return i + static_cast<std::size_t>(bit);
            }
        }
        count += stepCrs;
    }
    return kNone;
}

// The other way: every ";" followed by the text's first and last bytes; the CRs summed in
// byte-wide lanes, at most two per lane a step, so the lanes are emptied every 127 steps.
PELMAR_AVX2 PELMAR_INLINE std::size_t avx2PatternSteps(const ScanProbe& q, std::size_t& i, std::size_t stop,
                                                       std::size_t& count) {
    const char* d = q.data;
    const std::size_t m = q.pattern.size();
    const std::size_t second = m > 1 ? 1 : 0;  // an empty text has no second byte
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i semi = _mm256_set1_epi8(';');
    const __m256i secondByte = _mm256_set1_epi8(q.pattern[second]);
    const __m256i lastByte = _mm256_set1_epi8(q.pattern[m - 1]);
    const bool look = !q.impossible;
    __m256i sums = _mm256_setzero_si256();
    int steps = 0;
    for (; i + 64 <= stop; i += 64) {
        const char* at = d + i;
        const __m256i x0 = load32(at), x1 = load32(at + 32);
        const __m256i c0 = _mm256_cmpeq_epi8(x0, cr), c1 = _mm256_cmpeq_epi8(x1, cr);
        sums = _mm256_sub_epi8(sums, _mm256_add_epi8(c0, c1));
        if (look) {
            const __m256i h0 = _mm256_and_si256(
                _mm256_and_si256(_mm256_cmpeq_epi8(x0, semi), _mm256_cmpeq_epi8(load32(at + second), secondByte)),
                _mm256_cmpeq_epi8(load32(at + m - 1), lastByte));
            const __m256i h1 = _mm256_and_si256(
                _mm256_and_si256(_mm256_cmpeq_epi8(x1, semi), _mm256_cmpeq_epi8(load32(at + 32 + second), secondByte)),
                _mm256_cmpeq_epi8(load32(at + 32 + m - 1), lastByte));
            const __m256i any = _mm256_or_si256(h0, h1);
            if (!_mm256_testz_si256(any, any)) {
                const int bit = std::countr_zero(bits64(h0, h1));
                // The CRs of these 64 bytes at or after the place are not before it.
                count += laneTotal(sums) - static_cast<std::size_t>(std::popcount(bits64(c0, c1) >> bit));
                return i + static_cast<std::size_t>(bit);
            }
        }
        if (++steps == 127) {
            count += laneTotal(sums);
            sums = _mm256_setzero_si256();
            steps = 0;
        }
    }
    count += laneTotal(sums);
    return kNone;
}

template <bool kByField2>
PELMAR_AVX2 std::size_t findAvx2(const ScanProbe& q, std::size_t from, std::size_t to, bool& inField1,
                                 std::size_t& crs) {
    bool field1 = inField1;  // a local, which the stores of no char can change
    std::size_t count = 0;
    std::size_t i = from;
    const std::size_t stop = stepsEnd(q, to);
    std::size_t at = kNone;
    if constexpr (kByField2) {
        at = q.pattern.size() > 2 ? avx2Field2Steps<true>(q, i, stop, field1, count)
                                  : avx2Field2Steps<false>(q, i, stop, field1, count);
    } else {
        at = avx2PatternSteps(q, i, stop, count);
    }
    if (at == kNone) at = scalarFind<kByField2>(q, i, to, field1, count);
    if (kByField2) inField1 = field1;
    crs = count;
    return at;
}

#endif  // PELMAR_DISPATCH

bool runs(ScanKernel kernel) {
#ifdef PELMAR_DISPATCH
    __builtin_cpu_init();
#endif
    switch (kernel) {
        case ScanKernel::Plain: return true;
        case ScanKernel::Sse2:
#ifdef PELMAR_X86_64
            return true;
#else
            return false;
#endif
        case ScanKernel::Sse2Popcnt:
#ifdef PELMAR_DISPATCH
            return __builtin_cpu_supports("popcnt");
#else
            return false;
#endif
        case ScanKernel::Avx2:
#ifdef PELMAR_DISPATCH
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
#else
            return false;
#endif
    }
    return false;
}

}  // namespace

std::vector<ScanKernel> scanKernels() {
    std::vector<ScanKernel> out;
    for (ScanKernel k : {ScanKernel::Plain, ScanKernel::Sse2, ScanKernel::Sse2Popcnt, ScanKernel::Avx2}) {
        if (runs(k)) out.push_back(k);
    }
    return out;
}

ScanKernel fastestScanKernel() {
    static const ScanKernel fastest = scanKernels().back();
    return fastest;
}

ScanFinder scanFinder(ScanKernel kernel, bool byField2) {
    if (!runs(kernel)) kernel = ScanKernel::Plain;
    switch (kernel) {
#ifdef PELMAR_X86_64
        case ScanKernel::Sse2: return byField2 ? findSse2<true> : findSse2<false>;
#endif
#ifdef PELMAR_DISPATCH
        case ScanKernel::Sse2Popcnt: return byField2 ? findSse2Popcnt<true> : findSse2Popcnt<false>;
        case ScanKernel::Avx2: return byField2 ? findAvx2<true> : findAvx2<false>;
#endif
        default: return byField2 ? findPlain<true> : findPlain<false>;
    }
}

}  // namespace pelmar
