#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "FloorFile.h"
#include "Floors.h"

namespace pelmar::bench {

namespace {

volatile std::uint64_t sink;  // so that no sort is optimised away

// The blocks handed to the writing thread: each hand-over wakes it, so fewer cost less.
constexpr std::size_t kCopyBlock = 1 << 20;

struct Call {
    std::uint64_t key;    // the first eight bytes, big-endian, zero padded
    std::uint64_t place;  // offset in the arena << 8 | length
};

constexpr int kDigits = 4;
constexpr std::size_t kValues = 1 << 16;

// How many keys hold each value of each sixteen-bit digit, filled while the calls are cut.
using DigitCounts = std::vector<std::uint32_t>;

// Least significant digit first, sixteen bits at a time; a digit all calls share is
// passed over.
void radixSort(Call* calls, std::size_t n, DigitCounts& counts) {
    auto other = std::make_unique_for_overwrite<Call[]>(n);
    Call* from = calls;
    Call* to = other.get();
    for (int d = 0; d < kDigits; ++d) {
        std::uint32_t* count = &counts[d * kValues];
        if (std::find(count, count + kValues, static_cast<std::uint32_t>(n)) != count + kValues) continue;
        std::uint32_t start = 0;
        for (std::size_t v = 0; v < kValues; ++v) {
            const std::uint32_t k = count[v];
            count[v] = start;
            start += k;
        }
        for (std::size_t i = 0; i < n; ++i) to[count[(from[i].key >> (16 * d)) & (kValues - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != calls) std::copy(from, from + n, calls);
}

// The keys order calls by their first eight bytes; calls that share them are put in the
// order of their whole text, as a full sort leaves them. Two of at most eight bytes with the
// same key differ only in how many zeros end them, so their lengths order them.
void orderTies(Call* calls, std::size_t n, const char* arena) {
    auto text = [arena](const Call& c) { return std::string_view(arena + (c.place >> 8), c.place & 0xFF); };
    auto less = [&](const Call& a, const Call& b) {
        if (a.key != b.key) return a.key < b.key;
        const std::uint64_t x = a.place & 0xFF;
        const std::uint64_t y = b.place & 0xFF;
        return x <= 8 && y <= 8 ? x < y : text(a) < text(b);
    };
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && calls[j].key == calls[i].key) ++j;
        if (j - i > 1 && !std::is_sorted(calls + i, calls + j, less)) std::sort(calls + i, calls + j, less);
        i = j;
    }
}

// Writes blocks to a file in the order they come, on a thread of its own; the blocks come
// from a few buffers that go round.
class BlockWriter {
public:
    static constexpr int kBuffers = 8;

    explicit BlockWriter(FloorFile& out) : out_(out) {
        for (int i = 0; i < kBuffers; ++i) {
            buffers_.push_back(std::make_unique_for_overwrite<char[]>(kCopyBlock));
            free_.push_back(buffers_.back().get());
        }
        thread_ = std::thread([this] { run(); });
    }
    ~BlockWriter() { finish(); }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // A buffer of kCopyBlock bytes, once the thread has written one out.
    char* take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !free_.empty(); });
        char* block = free_.back();
        free_.pop_back();
        return block;
    }
    // The first `size` bytes of a buffer from take() go to the file; size 0 gives it back.
    void write(char* block, std::size_t size) {
        {
            const std::lock_guard lock(mutex_);
            if (size == 0) {
                free_.push_back(block);
            } else {
                queue_.emplace_back(block, size);
            }
        }
        changed_.notify_all();
    }
    // Waits until every block is written.
    void finish() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        for (;;) {
            std::pair<char*, std::size_t> next;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !queue_.empty() || done_; });
                if (queue_.empty()) return;
                next = queue_.front();
                queue_.pop_front();
            }
            out_.write(next.first, next.second);
            write(next.first, 0);
        }
    }

    FloorFile& out_;
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::vector<char*> free_;
    std::deque<std::pair<char*, std::size_t>> queue_;
    bool done_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace

std::uint64_t copyCutAndSort(const std::filesystem::path& log, const std::filesystem::path& copy) {
    FloorFile in(log, O_RDONLY);
    FloorFile out(copy, O_WRONLY | O_CREAT | O_TRUNC);
    // Sized from the file: a line holds at least one byte and its call at most all of it.
    const std::uint64_t size = in.size();
    auto arena = std::make_unique_for_overwrite<char[]>(size + 8);
    auto calls = std::make_unique_for_overwrite<Call[]>(size / 2 + 1);
    std::size_t used = 0;
    std::size_t count = 0;
    DigitCounts digits(kDigits * kValues);
    std::uint64_t lines = 0;
    // Cuts the call from the line at `line` and returns its CR, or null when the line goes on
    // past `end`; every byte up to the CR is looked at once.
    auto cut = [&](const char* line, const char* end) -> const char* {
        const char* at = line;
        while (at < end && *at != ';' && *at != '\r') ++at;
        const char* open = at;
        if (at < end && *at == ';') {
            ++at;
            while (at < end && *at != ';' && *at != '\r') ++at;
        }
        const auto* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
        if (!cr) return nullptr;
        ++lines;
        if (*open != ';' || *at != ';') return cr;
        const auto length = static_cast<std::size_t>(at - open - 1);
        std::memcpy(arena.get() + used, open + 1, length);
        std::uint64_t key = 0;
        std::memcpy(&key, arena.get() + used, 8);  // the arena has room behind every call
        key = __builtin_bswap64(key);
        if (length < 8) key &= ~(~std::uint64_t{0} >> (8 * length));
        calls[count++] = {key, static_cast<std::uint64_t>(used) << 8 | (length & 0xFF)};
        for (int d = 0; d < kDigits; ++d) ++digits[d * kValues + ((key >> (16 * d)) & (kValues - 1))];
        used += length;
        return cr;
    };

    // The blocks go to the copy on another thread while this one cuts and then sorts.
    BlockWriter writer(out);
    std::vector<char> carry;  // a line begun in an earlier block
    bool lfNext = false;      // the block before ended with a CR, whose LF may open this one
    for (;;) {
        char* block = writer.take();
        const std::size_t n = in.read(block, kCopyBlock);
        writer.write(block, n);
        if (n == 0) break;
        const char* at = block;
        const char* end = block + n;
        if (lfNext && *at == '\n') ++at;
        lfNext = false;
        if (!carry.empty()) {
            // The line begun in the block before ends in this one, or goes on past it.
            const auto* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
            carry.insert(carry.end(), at, cr ? cr + 1 : end);
            if (cr) {
                cut(carry.data(), carry.data() + carry.size());
                carry.clear();
                at = cr + 1;
                if (at == end) lfNext = true;
                if (at < end && *at == '\n') ++at;
            } else {
                at = end;
            }
        }
        while (at < end) {
            const char* cr = cut(at, end);
            if (!cr) break;
            at = cr + 1;
            if (at == end) lfNext = true;
            if (at < end && *at == '\n') ++at;
        }
        carry.insert(carry.end(), at, end);
    }
    if (!carry.empty()) {
        carry.push_back('\r');  // the last line, which has no ending
        cut(carry.data(), carry.data() + carry.size());
    }
    radixSort(calls.get(), count, digits);
    orderTies(calls.get(), count, arena.get());
    writer.finish();
    out.close();
    sink = count == 0 ? 0 : calls[0].key ^ calls[count - 1].place;
    return lines;
}

}  // namespace pelmar::bench
