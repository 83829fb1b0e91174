#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>
#include <vector>

#include "FloorFile.h"
#include "Floors.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pelmar::bench {

namespace {

volatile std::uint64_t sink;  // so that no count is optimised away

// Smaller blocks cost more calls; larger ones fall out of the core's cache before they are
// scanned.
constexpr std::size_t kReadBlock = 1 << 17;

std::uint64_t countCrsPlain(const char* p, std::size_t n) {
    std::uint64_t crs = 0;
    for (std::size_t i = 0; i < n; ++i) crs += p[i] == '\r' ? 1 : 0;
    return crs;
}

#if defined(__x86_64__)
// 64 bytes a step: two compares, two masks and one popcount, the least a scan that finds
// every line start does.
__attribute__((target("avx2,popcnt"))) std::uint64_t countCrsAvx2(const char* p, std::size_t n) {
    const __m256i cr = _mm256_set1_epi8('\r');
    std::uint64_t crs = 0;
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, cr)));
        const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, cr)));
        crs += static_cast<std::uint64_t>(std::popcount(low | std::uint64_t{high} << 32));
    }
    return crs + countCrsPlain(p + i, n - i);
}

// Byte-wide sums, emptied before they can overflow: SSE2 alone has no popcount.
std::uint64_t countCrsSse2(const char* p, std::size_t n) {
    const __m128i cr = _mm_set1_epi8('\r');
    std::uint64_t crs = 0;
    std::size_t i = 0;
    while (i + 16 <= n) {
        __m128i sums = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), cr));
        }
        const __m128i wide = _mm_sad_epu8(sums, _mm_setzero_si128());
        crs += static_cast<std::uint64_t>(_mm_cvtsi128_si64(wide)) +
               static_cast<std::uint64_t>(_mm_extract_epi16(wide, 4));
    }
    return crs + countCrsPlain(p + i, n - i);
}
#endif

using CountCrs = std::uint64_t (*)(const char*, std::size_t);

CountCrs fastestCount() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return countCrsAvx2;
    return countCrsSse2;
#else
    return countCrsPlain;
#endif
}

}  // namespace

int threadsOfThePoll() { return static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency()))); }

std::uint64_t readAndCountLines(const std::filesystem::path& log, int threads) {
    static const CountCrs count = fastestCount();
    const auto parts = static_cast<std::size_t>(std::max(threads, 1));
    std::vector<std::uint64_t> crs(parts);
    // Each stretch through its own descriptor, as the poll's parts: a shared one would make
    // the threads wait for each other's reads.
    const std::uint64_t size = FloorFile(log, O_RDONLY).size();
    auto readStretch = [&](std::size_t k) {
        const FloorFile in(log, O_RDONLY);
        std::vector<char> block(kReadBlock);
        const std::uint64_t end = size * (k + 1) / parts;
        std::uint64_t n = 0;
        for (std::uint64_t at = size * k / parts; at < end;) {
            const std::size_t got = in.readAt(block.data(), std::min<std::uint64_t>(block.size(), end - at), at);
            if (got == 0) break;
            n += count(block.data(), got);
            at += got;
        }
        crs[k] = n;
    };
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < parts; ++k) helpers.emplace_back(readStretch, k);
    readStretch(0);
    for (std::thread& t : helpers) t.join();
    std::uint64_t total = 0;
    for (std::uint64_t n : crs) total += n;
    sink = total;
    return total;
}

}  // namespace pelmar::bench
