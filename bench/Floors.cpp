#include "Floors.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pelmar::bench {

namespace {

namespace fs = std::filesystem;

// Results go here, so that no work is optimised away.
volatile std::uint64_t sink;

[[noreturn]] void fail(const char* what, const fs::path& path) {
    std::fprintf(stderr, "floor: cannot %s %s: %s\n", what, path.string().c_str(), std::strerror(errno));
    std::exit(1);
}

class Fd {
public:
    Fd(const fs::path& path, int flags) : path_(path), fd_(::open(path.c_str(), flags | O_CLOEXEC, 0666)) {
        if (fd_ < 0) fail("open", path);
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    std::size_t read(char* to, std::size_t size) {
        const ssize_t n = ::read(fd_, to, size);
        if (n < 0) fail("read", path_);
        return static_cast<std::size_t>(n);
    }
    void write(const char* from, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd_, from, size);
            if (n < 0) fail("write", path_);
            from += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    void sync() {
        if (::fsync(fd_) != 0) fail("flush", path_);
    }
    void close() {
        if (::close(fd_) != 0) fail("close", path_);
        fd_ = -1;
    }

private:
    fs::path path_;
    int fd_;
};

// Reads and writes go in blocks of this size: smaller ones cost more calls, larger ones
// gain nothing here.
constexpr std::size_t kCopyBlock = 1 << 20;

struct Call {
    std::uint64_t key;    // the first eight bytes, big-endian, zero padded
    std::uint64_t place;  // offset in the arena << 8 | length
};

constexpr int kDigits = 4;
constexpr std::size_t kValues = 1 << 16;

// How many keys hold each value of each sixteen-bit digit, filled while the calls are cut.
using DigitCounts = std::vector<std::uint32_t>;

void countDigits(DigitCounts& counts, std::uint64_t key) {
    for (int d = 0; d < kDigits; ++d) ++counts[d * kValues + ((key >> (16 * d)) & (kValues - 1))];
}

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

}  // namespace

std::uint64_t readAndMemchr(const fs::path& log) {
    Fd in(log, O_RDONLY);
    std::vector<char> block(kCopyBlock);
    std::uint64_t crs = 0;
    for (;;) {
        const std::size_t n = in.read(block.data(), block.size());
        if (n == 0) break;
        const char* end = block.data() + n;
        for (const char* at = block.data();; ++crs) {
            const void* cr = std::memchr(at, '\r', static_cast<std::size_t>(end - at));
            if (!cr) break;
            at = static_cast<const char*>(cr) + 1;
        }
    }
    sink = crs;
    return crs;
}

std::uint64_t copyReadAndSort(const fs::path& log, const fs::path& copy) {
    Fd in(log, O_RDONLY);
    Fd out(copy, O_WRONLY | O_CREAT | O_TRUNC);
    // Sized from the file: a line holds at least one byte and its call at most all of it.
    const auto size = static_cast<std::size_t>(fs::file_size(log));
    auto arena = std::make_unique_for_overwrite<char[]>(size + 8);
    auto calls = std::make_unique_for_overwrite<Call[]>(size / 2 + 1);
    std::size_t used = 0;
    std::size_t count = 0;
    DigitCounts digits(kDigits * kValues);
    std::vector<char> buffer(2 * kCopyBlock + 8);
    std::size_t kept = 0;  // an unfinished line from the block before
    std::uint64_t lines = 0;
    auto cut = [&](const char* line, const char* end) {
        ++lines;
        const char* open = line;
        while (open < end && *open != ';') ++open;
        const char* close = open + 1;
        while (close < end && *close != ';') ++close;
        if (close >= end) return;
        const auto length = static_cast<std::size_t>(close - open - 1);
        std::uint64_t key = 0;
        std::memcpy(&key, open + 1, 8);  // the buffer has room behind every line
        key = __builtin_bswap64(key);
        if (length < 8) key &= ~(~std::uint64_t{0} >> (8 * length));
        std::memcpy(arena.get() + used, open + 1, length);
        calls[count++] = {key, static_cast<std::uint64_t>(used) << 8 | (length & 0xFF)};
        countDigits(digits, key);
        used += length;
    };
    for (;;) {
        if (buffer.size() - kept < kCopyBlock + 8) buffer.resize(kept + kCopyBlock + 8);
        const std::size_t n = in.read(buffer.data() + kept, kCopyBlock);
        if (n == 0) break;
        out.write(buffer.data() + kept, n);
        const char* line = buffer.data();
        const char* end = buffer.data() + kept + n;
        for (;;) {
            const auto* cr = static_cast<const char*>(std::memchr(line, '\r', static_cast<std::size_t>(end - line)));
            if (!cr || cr + 1 == end) break;  // an LF may still follow in the next block
            cut(line, cr);
            line = cr + (cr[1] == '\n' ? 2 : 1);
        }
        kept = static_cast<std::size_t>(end - line);
        std::memmove(buffer.data(), line, kept);
    }
    if (kept > 0) cut(buffer.data(), buffer.data() + kept - (buffer[kept - 1] == '\r' ? 1 : 0));
    out.close();
    radixSort(calls.get(), count, digits);
    sink = count == 0 ? 0 : calls[0].key ^ calls[count - 1].place;
    return lines;
}

void writeOnceAndFlush(const fs::path& log, const fs::path& target) {
    Fd in(log, O_RDONLY);
    Fd out(target, O_WRONLY | O_CREAT | O_TRUNC);
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const std::size_t n = in.read(block.data(), block.size());
        if (n == 0) break;
        out.write(block.data(), n);
    }
    out.sync();
    out.close();
}

}  // namespace pelmar::bench
