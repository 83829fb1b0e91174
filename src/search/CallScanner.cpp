#include "search/CallScanner.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PELMAR_SSE2 1
#endif

namespace pelmar {

namespace {

// Bytes whose CRs are summed in byte-wide lanes: 63 steps of at most 4 CRs per lane stay
// below 256.
constexpr std::size_t kChunk = 63 * 64;

}  // namespace

CallScanner::CallScanner(InputFile& input, std::string_view text, std::int32_t lineLimit, std::size_t blockSize)
    : input_(input),
      pattern_(";" + std::string(text)),
      impossible_(text.find_first_of(";\r") != std::string_view::npos),
      lineLimit_(lineLimit),
      buffer_(std::max<std::size_t>(blockSize, 1)) {}

// Past the ending of the line whose CR is at `cr`: an LF right after a CR belongs to it.
std::size_t CallScanner::after(std::size_t cr) const {
    std::size_t next = cr + 1;
    if (next < limit_ && buffer_[next] == '\n') ++next;
    return next;
}

// The line that ends just before `end`, where end is past its ending.
std::string_view CallScanner::lineBefore(std::size_t end) const {
    const char* d = buffer_.data();
    std::size_t stop = end;
    if (stop - front_ >= 2 && d[stop - 1] == '\n' && d[stop - 2] == '\r') {
        stop -= 2;
    } else if (stop > front_ && d[stop - 1] == '\r') {
        stop -= 1;
    }
    std::size_t start = stop;
    while (start > front_ && d[start - 1] != '\r') --start;
    if (start > front_ && start < stop && d[start] == '\n') ++start;
    return {d + start, stop - start};
}

// Moves the unfinished last line to the front and reads behind it until the buffer holds
// a whole line; at the end of the file that last line gets a CR of its own, so that every
// line in the buffer ends with one. False when nothing is left, or on failure.
bool CallScanner::refill() {
    if (pos_ > front_) lastLine_.assign(lineBefore(pos_));
    const std::size_t tail = end_ - limit_;
    if (limit_ > 0) std::memmove(buffer_.data(), buffer_.data() + limit_, tail);
    end_ = tail;
    front_ = pos_ = limit_ = 0;
    for (;;) {
        if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        long long n = input_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (n < 0) {
            failed_ = true;
            error_ = input_.error();
            return false;
        }
        if (n == 0) {
            eof_ = true;
            if (end_ == front_) return false;
            if (end_ == buffer_.size()) buffer_.resize(buffer_.size() + 1);
            buffer_[end_++] = '\r';
            limit_ = end_;
            return true;
        }
        const std::size_t old = end_;
        end_ += static_cast<std::size_t>(n);
        if (pendingLf_) {
            pendingLf_ = false;
            if (buffer_[0] == '\n') front_ = pos_ = 1;
        }
        // The bytes kept from before hold no CR.
        std::size_t cr = end_;
        while (cr > std::max(old, front_) && buffer_[cr - 1] != '\r') --cr;
        if (cr > std::max(old, front_)) {
            limit_ = cr;
            if (cr < end_) {
                if (buffer_[cr] == '\n') ++limit_;
            } else {
                pendingLf_ = true;
            }
            return true;
        }
    }
}

// A ";" at `at` opens field 2 when no ";" stands between it and the start of its line.
bool CallScanner::opensField2(std::size_t at) const {
    const char* d = buffer_.data();
    for (std::size_t k = at; k > front_; --k) {
        if (d[k - 1] == ';') return false;
        if (d[k - 1] == '\r') return true;
    }
    return true;
}

// The first place in [from, to) where the pattern stands, or `to`. `crs` receives the
// number of CRs before that place (all CRs of the range when there is none).
std::size_t CallScanner::findCandidate(std::size_t from, std::size_t to, std::size_t& crs) const {
    const char* d = buffer_.data();
    const std::size_t m = pattern_.size();
    const char* p = pattern_.data();
    auto fits = [&](std::size_t x) { return x + m <= limit_ && std::memcmp(d + x, p, m) == 0; };
    std::size_t count = 0;
    std::size_t i = from;
#ifdef PELMAR_SSE2
    // 64 places at a time: the CRs are summed per lane, and a place is looked at only when
    // its first, second and last bytes fit the pattern, which is rare.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i first = _mm_set1_epi8(p[0]);
    const std::size_t secondAt = m > 1 ? 1 : 0;  // an empty text has no second byte
    const __m128i second = _mm_set1_epi8(p[secondAt]);
    const __m128i last = _mm_set1_epi8(p[m - 1]);
    auto load = [d](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at)); };
    auto places = [&](std::size_t at) {
        __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(load(at), first), _mm_cmpeq_epi8(load(at + secondAt), second));
        return _mm_and_si128(hit, _mm_cmpeq_epi8(load(at + m - 1), last));
    };
    auto bits = [](__m128i a, __m128i b, __m128i c, __m128i e) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(a))) |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b))) << 16 |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))) << 32 |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(e))) << 48;
    };
    __m128i sums = _mm_setzero_si128();
    auto total = [&] {
        __m128i s = _mm_sad_epu8(sums, _mm_setzero_si128());
        return static_cast<std::size_t>(_mm_cvtsi128_si32(s)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
    };
    for (; i + 64 <= to && i + m + 63 <= limit_; i += 64) {
        const __m128i c0 = _mm_cmpeq_epi8(load(i), cr);
        const __m128i c1 = _mm_cmpeq_epi8(load(i + 16), cr);
        const __m128i c2 = _mm_cmpeq_epi8(load(i + 32), cr);
        const __m128i c3 = _mm_cmpeq_epi8(load(i + 48), cr);
        sums = _mm_sub_epi8(sums, _mm_add_epi8(_mm_add_epi8(c0, c1), _mm_add_epi8(c2, c3)));
        if (impossible_) continue;
        const __m128i h0 = places(i), h1 = places(i + 16), h2 = places(i + 32), h3 = places(i + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) == 0) continue;
        for (std::uint64_t mask = bits(h0, h1, h2, h3); mask != 0; mask &= mask - 1) {
            const int bit = std::countr_zero(mask);
            if (!fits(i + static_cast<std::size_t>(bit))) continue;
            // The CRs of these 64 bytes at or after the place are not before it.
            crs = total() - static_cast<std::size_t>(std::popcount(bits(c0, c1, c2, c3) >> bit));
            return i + static_cast<std::size_t>(bit);
        }
    }
    count = total();
#endif
    for (; i < to; ++i) {
        if (d[i] == '\r') {
            ++count;
        } else if (!impossible_ && d[i] == p[0] && fits(i)) {
            crs = count;
            return i;
        }
    }
    crs = count;
    return to;
}

// The line limit falls in [from, limit_): stop after the line that reaches it.
void CallScanner::cutAtLimit(std::size_t from) {
    const char* d = buffer_.data();
    std::size_t i = from;
    for (; i < limit_; ++i) {
        if (d[i] == '\r' && ++lines_ == lineLimit_) break;
    }
    pos_ = after(i);
}

void CallScanner::finish() {
    done_ = true;
    if (pos_ > front_) lastLine_.assign(lineBefore(pos_));
}

CallScanner::Step CallScanner::searchRegion(Match& match) {
    const char* d = buffer_.data();
    const std::size_t m = pattern_.size();
    while (pos_ < limit_) {
        if (lines_ >= lineLimit_) return Step::Cut;
        const std::size_t from = pos_;
        const std::size_t to = std::min(limit_, from + kChunk);
        std::size_t crs = 0;
        const std::size_t at = findCandidate(from, to, crs);
        if (at == to) {
            if (lines_ + static_cast<std::int64_t>(crs) >= lineLimit_) {
                cutAtLimit(from);
                return Step::Cut;
            }
            lines_ += static_cast<std::int32_t>(crs);
            pos_ = to;
            continue;
        }
        if (lines_ + static_cast<std::int64_t>(crs) >= lineLimit_) {
            cutAtLimit(from);
            return Step::Cut;
        }
        // Every line in the buffer ends with a CR, so this one does too.
        const auto* cr = static_cast<const char*>(std::memchr(d + at + m, '\r', limit_ - at - m));
        const auto lineEnd = static_cast<std::size_t>(cr - d);
        if (!opensField2(at)) {
            // Past field 2 already, and an earlier place in the line would have come first:
            // this line does not match.
            lines_ += static_cast<std::int32_t>(crs) + 1;
            pos_ = after(lineEnd);
            continue;
        }
        std::size_t lineStart = at;
        while (lineStart > front_ && d[lineStart - 1] != '\r') --lineStart;
        if (lineStart > front_ && d[lineStart] == '\n') ++lineStart;
        lines_ += static_cast<std::int32_t>(crs) + 1;
        pos_ = after(lineEnd);
        const auto* close = static_cast<const char*>(std::memchr(d + at + m, ';', lineEnd - at - m));
        if (!close) continue;  // no ";" closes field 2: no call
        match.number = lines_;
        match.line = std::string_view(d + lineStart, lineEnd - lineStart);
        match.call = std::string_view(d + at + 1, static_cast<std::size_t>(close - d) - at - 1);
        match.exact = close == d + at + m;
        return Step::Found;
    }
    return Step::Exhausted;
}

bool CallScanner::nextMatch(Match& match) {
    while (!done_) {
        if (lines_ >= lineLimit_) break;
        if (pos_ >= limit_) {
            if (eof_ || !refill()) break;
            continue;
        }
        switch (searchRegion(match)) {
            case Step::Found:
                return true;
            case Step::Cut:
                finish();
                return false;
            case Step::Exhausted:
                break;
        }
    }
    if (!done_) finish();
    return false;
}

bool CallScanner::nextLine(std::string_view& line) {
    while (!done_) {
        if (lines_ >= lineLimit_) break;
        if (pos_ >= limit_) {
            if (eof_ || !refill()) break;
            continue;
        }
        const char* d = buffer_.data();
        const auto* cr = static_cast<const char*>(std::memchr(d + pos_, '\r', limit_ - pos_));
        const auto lineEnd = static_cast<std::size_t>(cr - d);
        line = std::string_view(d + pos_, lineEnd - pos_);
        ++lines_;
        pos_ = after(lineEnd);
        return true;
    }
    if (!done_) finish();
    return false;
}

}  // namespace pelmar
