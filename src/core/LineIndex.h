#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace pelmar {

// Where every `stride`-th line of the log began when it was last read whole, by the loading
// or by a save's pass: line 1 + k * stride at starts[k], for as long as every line before it
// ended in CR LF. A save begins its pass at the nearest of them before its first edit rather
// than at the log's first byte, so that stamping a recent QSO does not read the whole log.
// Only a hint: the save checks what it finds there and reads from the start when it does not
// fit, so a log changed since costs time, never a line.
struct LineIndex {
    static constexpr std::int64_t kStride = 4096;

    std::int64_t stride = kStride;
    std::vector<std::uint64_t> starts;

    // The line of starts[k].
    std::int64_t lineOf(std::size_t k) const { return 1 + static_cast<std::int64_t>(k) * stride; }
    // The last entry at or before `line`; 0 (line 1 at byte 0) when there is none.
    std::size_t before(std::int64_t line) const {
        if (starts.empty() || line < 1) return 0;
        const auto k = static_cast<std::uint64_t>((line - 1) / stride);
        return static_cast<std::size_t>(k < starts.size() ? k : starts.size() - 1);
    }
};

// Fills a LineIndex line by line, as a read meets the lines.
class LineIndexBuilder {
public:
    explicit LineIndexBuilder(std::int64_t stride = LineIndex::kStride) { index_.stride = stride; }
    // Starts with the entries of `kept` before entry `upTo`, the lines before a pass that
    // begins at that entry.
    LineIndexBuilder(const LineIndex& kept, std::size_t upTo) {
        index_.stride = kept.stride;
        index_.starts.assign(kept.starts.begin(), kept.starts.begin() + static_cast<std::ptrdiff_t>(upTo));
        next_ = kept.lineOf(upTo);
    }

    // Line `line` begins at byte `at`; the lines before it were all given to ended(), but for
    // those before nextEntry() that end in CR LF. Called in order, so no division: the next
    // entry's line is kept.
    void begins(std::int64_t line, std::uint64_t at) {
        if (line != next_ || !clean_) return;
        index_.starts.push_back(at);
        next_ += index_.stride;
    }
    // The line just begun ends in CR LF, or otherwise (a CR alone, or no ending at all).
    void ended(bool crLf) { clean_ = clean_ && crLf; }
    // The next line that begins() must be told of; the lines before it that end in CR LF
    // may go by untold. The largest line number when none is wanted.
    std::int64_t nextEntry() const { return clean_ ? next_ : std::numeric_limits<std::int64_t>::max(); }

    LineIndex take() { return std::move(index_); }

private:
    LineIndex index_;
    std::int64_t next_ = 1;  // the line of the next entry
    bool clean_ = true;
};

}  // namespace pelmar
