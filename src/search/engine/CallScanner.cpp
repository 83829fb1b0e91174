#include "search/engine/CallScanner.h"

#include <algorithm>
#include <cstring>

namespace pelmar {

namespace {

// Bytes searched between two looks at the line limit.
constexpr std::size_t kChunk = 1 << 16;

// A longer text looks only after the first ";" of each line once it has had this many false
// hits, and more than one for every so many lines.
constexpr std::int32_t kFalseHitsToChange = 32;
constexpr std::int32_t kLinesPerFalseHit = 16;

// Texts that begin many fields besides field 2.
bool beginsManyFields(std::string_view text) {
    return text.size() == 1 || (!text.empty() && text[0] >= '0' && text[0] <= '9');
}

}  // namespace

CallScanner::CallScanner(InputFile& input, std::string_view text, std::int32_t lineLimit, std::size_t blockSize,
                         Kernel kernel)
    : input_(input),
      pattern_(";" + std::string(text)),
      afterText_(pattern_.size()),
      impossible_(text.find_first_of(";\r") != std::string_view::npos),
      byField2_(!impossible_ && beginsManyFields(text)),
      kernel_(kernel),
      find_(scanFinder(kernel, byField2_)),
      lineLimit_(lineLimit) {
    // Room for the unfinished line before each read, and the read's place aligned.
    constexpr std::size_t kRoom = 512;
    constexpr std::size_t kAlign = 64;
    buffer_.resize(kRoom + kAlign + std::max<std::size_t>(blockSize, 1));
    const auto address = reinterpret_cast<std::uintptr_t>(buffer_.data()) + kRoom;
    readAt_ = kRoom + (kAlign - address % kAlign) % kAlign;
    buffer_.resize(readAt_ + std::max<std::size_t>(blockSize, 1));
    front_ = pos_ = limit_ = end_ = readAt_;
}

void CallScanner::onlyExact() {
    pattern_ += ';';
    byField2_ = false;
    falseHits_ = 0;
    find_ = scanFinder(kernel_, false);
}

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

// Moves the unfinished last line to just before the place where the next read goes and
// reads until the buffer holds a whole line; at the end of the file that last line gets a
// CR of its own, so that every line in the buffer ends with one. False when nothing is
// left, or on failure.
bool CallScanner::refill() {
    if (pos_ > front_) lastLine_.assign(lineBefore(pos_));
    const std::size_t tail = end_ - limit_;
    // Whole blocks read to an aligned place copy fastest; a line longer than the room
    // before that place moves to the start instead.
    const std::size_t at = tail <= readAt_ ? readAt_ - tail : 0;
    if (tail > 0) std::memmove(buffer_.data() + at, buffer_.data() + limit_, tail);
    front_ = pos_ = limit_ = at;
    end_ = at + tail;
    inField1_ = true;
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
            if (buffer_[front_] == '\n') pos_ = ++front_;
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

// Too many false hits cost more than marking the first ";" of every line.
void CallScanner::noteFalseHit() {
    ++falseHits_;
    if (pattern_.size() > 1 && falseHits_ >= kFalseHitsToChange &&
        static_cast<std::int64_t>(falseHits_) * kLinesPerFalseHit > lines_) {
        byField2_ = true;
        find_ = scanFinder(kernel_, true);
    }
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
        ScanProbe probe{d, limit_, pattern_, impossible_};
        if (byField2_ && m <= 3) {
            probe.sink = prefixSink_;
            probe.sinkCrs = static_cast<std::size_t>(lineLimit_ - lines_);
        }
        const std::size_t at = find_(probe, from, to, inField1_, crs);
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
        // The kernels compared the first, second and last bytes.
        const bool whole = m <= 3 || std::memcmp(d + at, pattern_.data(), m) == 0;
        if (!whole) {
            // By field 2 the line cannot match any more; the scan goes on past that ";".
            lines_ += static_cast<std::int32_t>(crs);
            pos_ = at + 1;
            inField1_ = false;
            continue;
        }
        // Every line in the buffer ends with a CR, so this one does too.
        const std::size_t textEnd = at + afterText_;
        std::size_t close = textEnd;
        while (d[close] != ';' && d[close] != '\r') ++close;
        if (byField2_ && d[close] == ';' && close > textEnd) {
            // A call that only begins with the text needs nothing more of its line: the scan
            // goes on after the call, and counts the line when it passes its end.
            lines_ += static_cast<std::int32_t>(crs);
            pos_ = close + 1;
            inField1_ = false;
            if (prefixSink_) {
                (*prefixSink_)(std::string_view(d + at + 1, close - at - 1));
                continue;
            }
            inMatch_ = true;
            match.number = lines_ + 1;
            match.line = {};
            match.call = std::string_view(d + at + 1, close - at - 1);
            match.exact = false;
            return Step::Found;
        }
        const auto lineEnd =
            d[close] == '\r'
                ? close
                : static_cast<std::size_t>(static_cast<const char*>(std::memchr(d + close, '\r', limit_ - close)) - d);
        lines_ += static_cast<std::int32_t>(crs) + 1;
        pos_ = after(lineEnd);
        inField1_ = true;
        if (!byField2_ && !opensField2(at)) {
            // Past field 2 already, and an earlier place in the line would have come first:
            // this line does not match.
            noteFalseHit();
            continue;
        }
        if (d[close] != ';') continue;  // no ";" closes field 2: no call
        if (prefixSink_ && close != textEnd) {
            (*prefixSink_)(std::string_view(d + at + 1, close - at - 1));
            continue;
        }
        match.number = lines_;
        match.exact = close == textEnd;
        match.call = std::string_view(d + at + 1, close - at - 1);
        match.line = {};
        if (match.exact) {
            std::size_t lineStart = at;
            while (lineStart > front_ && d[lineStart - 1] != '\r') --lineStart;
            if (lineStart > front_ && d[lineStart] == '\n') ++lineStart;
            match.line = std::string_view(d + lineStart, lineEnd - lineStart);
        }
        return Step::Found;
    }
    return Step::Exhausted;
}

bool CallScanner::nextMatch(Match& match) {
    inMatch_ = false;  // the search goes on from inside that line as from anywhere
    while (!done_) {
        if (lines_ >= lineLimit_) break;
        if (pos_ >= limit_) {
            if (eof_ || !refill()) break;
            continue;
        }
        switch (searchRegion(match)) {
            case Step::Found: return true;
            case Step::Cut: finish(); return false;
            case Step::Exhausted: break;
        }
    }
    if (!done_) finish();
    return false;
}

bool CallScanner::nextLine(std::string_view& line) {
    if (inMatch_) {
        inMatch_ = false;
        const auto* cr = static_cast<const char*>(std::memchr(buffer_.data() + pos_, '\r', limit_ - pos_));
        ++lines_;
        pos_ = after(static_cast<std::size_t>(cr - buffer_.data()));
        inField1_ = true;
    }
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
        inField1_ = true;
        return true;
    }
    if (!done_) finish();
    return false;
}

}  // namespace pelmar
