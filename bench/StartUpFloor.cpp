#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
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

// Writes blocks to a file in the order they come, on a thread of its own. The reader never
// waits for it: a block not yet written keeps its buffer and the next read takes another, so
// that the cut and the sort go on while the disk's cache takes the copy.
class BlockWriter {
public:
    explicit BlockWriter(FloorFile& out) : out_(out) {
        thread_ = std::thread([this] { run(); });
    }
    ~BlockWriter() { finish(); }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // A buffer the thread has written out, or an empty one.
    std::vector<char> take() {
        const std::lock_guard lock(mutex_);
        if (free_.empty()) return {};
        std::vector<char> block = std::move(free_.back());
        free_.pop_back();
        return block;
    }
    // The bytes go to the file; they must stay until their buffer is taken again.
    void write(const char* bytes, std::size_t size) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back({bytes, size});
        }
        changed_.notify_all();
    }
    // Gives a buffer that is no longer read back for another read, once it is written.
    void release(std::vector<char> block) {
        const std::lock_guard lock(mutex_);
        released_.push_back(std::move(block));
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
    struct Piece {
        const char* bytes;
        std::size_t size;
    };

    void run() {
        for (;;) {
            Piece next{};
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !queue_.empty() || done_; });
                if (queue_.empty()) return;
                next = queue_.front();
                queue_.pop_front();
            }
            out_.write(next.bytes, next.size);
            const std::lock_guard lock(mutex_);
            // A released buffer whose bytes are all written can be read into again.
            for (auto it = released_.begin(); it != released_.end();) {
                const char* begin = it->data();
                const char* end = begin + it->size();
                const bool pending = std::any_of(queue_.begin(), queue_.end(),
                                                 [&](const Piece& p) { return p.bytes >= begin && p.bytes < end; });
                if (pending) {
                    ++it;
                } else {
                    free_.push_back(std::move(*it));
                    it = released_.erase(it);
                }
            }
        }
    }

    FloorFile& out_;
    std::deque<Piece> queue_;
    std::list<std::vector<char>> released_;
    std::vector<std::vector<char>> free_;
    bool done_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

// The reads go this far behind the end of the bytes read: a line is looked at 32 bytes at a
// time from its start, and a call is stored 32 bytes at a time.
constexpr std::size_t kSlack = 64;

__m128i load16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

unsigned bytesAre(const char* at, char c) {
    const __m128i v = _mm_set1_epi8(c);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(at), v))) |
           static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(at + 16), v))) << 16;
}

// The CRs of the 64 bytes at `at` as bits.
std::uint64_t crsAt(const char* at) {
    const __m128i cr = _mm_set1_epi8('\r');
    auto bits = [&](int k) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(at + k), cr))));
    };
    return bits(0) | bits(16) << 16 | bits(32) << 32 | bits(48) << 48;
}

}  // namespace

std::uint64_t copyCutAndSort(const std::filesystem::path& log, const std::filesystem::path& copy) {
    FloorFile in(log, O_RDONLY);
    FloorFile out(copy, O_WRONLY | O_CREAT | O_TRUNC);
    // Sized from the file: a line holds at least one byte and its call at most all of it.
    const std::uint64_t size = in.size();
    auto arena = std::make_unique_for_overwrite<char[]>(size + kSlack);
    auto calls = std::make_unique_for_overwrite<Call[]>(size / 2 + 1);
    std::size_t used = 0;
    std::size_t count = 0;
    DigitCounts digits(kDigits * kValues);
    std::uint64_t lines = 0;
    // A call found among the first 32 bytes of its line goes into the arena in two stores.
    auto add = [&](const char* call, std::size_t length, bool within32) {
        char* to = arena.get() + used;
        if (within32) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), load16(call));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), load16(call + 16));
        } else {
            std::memcpy(to, call, length);
        }
        std::uint64_t key = 0;
        std::memcpy(&key, to, 8);
        key = __builtin_bswap64(key);
        if (length < 8) key &= ~(~std::uint64_t{0} >> (8 * length));
        calls[count++] = {key, static_cast<std::uint64_t>(used) << 8 | (length & 0xFF)};
        for (int d = 0; d < kDigits; ++d) ++digits[d * kValues + ((key >> (16 * d)) & (kValues - 1))];
        used += length;
    };
    // The call of the line at `line`, which ends with a CR: its first two ";" are most often
    // among its first 32 bytes.
    auto cut = [&](const char* line) {
        ++lines;
        const unsigned crs = bytesAre(line, '\r');
        const unsigned stops = bytesAre(line, ';') | crs;
        const unsigned open = stops & (0u - stops);
        const unsigned close = stops & (stops - 1) & (0u - (stops & (stops - 1)));
        if (close != 0) {
            if ((crs & (open | close)) != 0) return;  // the line ends before field 2 does
            const int from = std::countr_zero(open) + 1;
            add(line + from, static_cast<std::size_t>(std::countr_zero(close) - from), true);
            return;
        }
        const char* at = line;
        while (*at != ';' && *at != '\r') ++at;
        if (*at == '\r') return;
        const char* call = ++at;
        while (*at != ';' && *at != '\r') ++at;
        if (*at == ';') add(call, static_cast<std::size_t>(at - call), false);
    };

    // The blocks go to the copy on another thread while this one cuts and then sorts. Each
    // buffer begins with the line the one before left unfinished.
    BlockWriter writer(out);
    std::vector<char> buffer(kCopyBlock + kSlack);
    std::size_t kept = 0;  // the unfinished line at the buffer's front
    bool lfNext = false;   // the bytes before ended with a CR, whose LF may come next
    for (;;) {
        if (buffer.size() < kept + kCopyBlock + kSlack) buffer.resize(kept + kCopyBlock + kSlack);
        const std::size_t got = in.read(buffer.data() + kept, kCopyBlock);
        if (got == 0) break;
        writer.write(buffer.data() + kept, got);
        const char* b = buffer.data();
        const std::size_t n = kept + got;
        std::size_t start = lfNext && b[0] == '\n' ? 1 : 0;  // where the next line begins
        lfNext = false;
        for (std::size_t i = 0; i < n; i += 64) {
            std::uint64_t bits = crsAt(b + i);  // within the buffer's slack
            if (n - i < 64) bits &= (std::uint64_t{1} << (n - i)) - 1;
            for (; bits != 0; bits &= bits - 1) {
                const std::size_t cr = i + static_cast<std::size_t>(std::countr_zero(bits));
                if (cr >= start) cut(b + start);
                start = cr + 1;
                if (start < n && b[start] == '\n') ++start;
                lfNext = start == n;
            }
        }
        kept = n - start;
        std::vector<char> next = writer.take();
        if (next.size() < kept + kCopyBlock + kSlack) next.resize(kept + kCopyBlock + kSlack);
        std::memcpy(next.data(), b + start, kept);
        writer.release(std::move(buffer));
        buffer = std::move(next);
    }
    if (kept > 0) {
        buffer[kept] = '\r';  // the last line, which has no ending
        cut(buffer.data());
    }
    radixSort(calls.get(), count, digits);
    orderTies(calls.get(), count, arena.get());
    writer.finish();
    out.close();
    sink = count == 0 ? 0 : calls[0].key ^ calls[count - 1].place;
    return lines;
}

}  // namespace pelmar::bench
