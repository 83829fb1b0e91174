#include "logfiles/engine/Crc32c.h"

#include <array>
#include <cstring>

#include "logfiles/engine/CrcTables.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <nmmintrin.h>
#define PELMAR_CRC32C_HARDWARE 1
#endif

namespace pelmar {

namespace {

constexpr std::uint32_t kPolynomial = 0x82F63B78u;  // reflected

const CrcTables& tables() {
    static const CrcTables t = makeCrcTables(kPolynomial);
    return t;
}

// Polynomials over GF(2) modulo the CRC's, in its reflected form: the highest bit is x^0.
std::uint32_t timesModP(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t m = 1u << 31; m != 0; m >>= 1) {
        if (a & m) product ^= b;
        b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// x^(8 n): what feeding n zero bytes multiplies the register by.
std::uint32_t zeroBytesModP(std::uint64_t n) {
    static const std::array<std::uint32_t, 64> squares = [] {
        // squares[k] = x^(2^(k + 3)), from x^8.
        std::array<std::uint32_t, 64> s{};
        std::uint32_t p = 1u << 23;  // x^8
        for (std::uint32_t& v : s) {
            v = p;
            p = timesModP(p, p);
        }
        return s;
    }();
    std::uint32_t p = 1u << 31;  // x^0
    for (std::size_t k = 0; n != 0; n >>= 1, ++k) {
        if (n & 1) p = timesModP(squares[k], p);
    }
    return p;
}

#ifdef PELMAR_CRC32C_HARDWARE

// The instruction takes three cycles and starts one each cycle: three streams over the thirds
// of a stretch keep it busy. The streams are joined by the rule crc(a, A + B) =
// shift(crc(a, A), |B|) ^ crc(0, B), where shift feeds |B| zero bytes, a linear map that
// tables hold for one stretch length.
constexpr std::size_t kStretch = 4096;

struct Shift {
    std::array<std::array<std::uint32_t, 256>, 4> t{};
    std::uint32_t operator()(std::uint32_t c) const {
        return t[0][c & 0xFF] ^ t[1][(c >> 8) & 0xFF] ^ t[2][(c >> 16) & 0xFF] ^ t[3][c >> 24];
    }
};

Shift makeShift(std::size_t zeros) {
    std::array<std::uint32_t, 32> bit{};
    for (int j = 0; j < 32; ++j) {
        std::uint32_t c = 1u << j;
        for (std::size_t i = 0; i < zeros; ++i) c = tables()[0][c & 0xFF] ^ (c >> 8);
        bit[static_cast<std::size_t>(j)] = c;
    }
    Shift s;
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::uint32_t b = 0; b < 256; ++b) {
            std::uint32_t v = 0;
            for (std::size_t j = 0; j < 8; ++j) {
                if (b & (1u << j)) v ^= bit[8 * k + j];
            }
            s.t[k][b] = v;
        }
    }
    return s;
}

__attribute__((target("sse4.2"))) std::uint32_t oneStream(std::uint32_t c, const unsigned char* p, std::size_t n) {
    std::uint64_t c64 = c;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        c64 = _mm_crc32_u64(c64, v);
    }
    auto c32 = static_cast<std::uint32_t>(c64);
    while (n-- > 0) c32 = _mm_crc32_u8(c32, *p++);
    return c32;
}

__attribute__((target("sse4.2"))) std::uint32_t byInstruction(std::uint32_t c, const unsigned char* p, std::size_t n) {
    static const Shift shift = makeShift(kStretch);
    for (; n >= 3 * kStretch; p += 3 * kStretch, n -= 3 * kStretch) {
        std::uint64_t a = c, b = 0, d = 0;
        for (std::size_t i = 0; i < kStretch; i += 8) {
            std::uint64_t va, vb, vd;
            std::memcpy(&va, p + i, 8);
            std::memcpy(&vb, p + kStretch + i, 8);
            std::memcpy(&vd, p + 2 * kStretch + i, 8);
            a = _mm_crc32_u64(a, va);
            b = _mm_crc32_u64(b, vb);
            d = _mm_crc32_u64(d, vd);
        }
        c = shift(shift(static_cast<std::uint32_t>(a)) ^ static_cast<std::uint32_t>(b)) ^ static_cast<std::uint32_t>(d);
    }
    return oneStream(c, p, n);
}

bool hasInstruction() {
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}

#endif

}  // namespace

std::vector<Crc32c::Kernel> Crc32c::kernels() {
#ifdef PELMAR_CRC32C_HARDWARE
    if (hasInstruction()) return {Kernel::Table, Kernel::Instruction};
#endif
    return {Kernel::Table};
}

Crc32c::Kernel Crc32c::fastest() {
    static const Kernel kernel = kernels().back();
    return kernel;
}

std::uint32_t Crc32c::joined(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
    // The inversions at either end cancel, as the CRC of a concatenation is linear in both.
    return timesModP(zeroBytesModP(secondLength), first) ^ second;
}

void Crc32c::append(std::uint32_t next, std::uint64_t length) { state_ = ~joined(value(), next, length); }

void Crc32c::update(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
#ifdef PELMAR_CRC32C_HARDWARE
    if (kernel_ == Kernel::Instruction) {
        state_ = byInstruction(state_, p, bytes.size());
        return;
    }
#endif
    state_ = crcByTables(tables(), state_, p, bytes.size());
}

}  // namespace pelmar
