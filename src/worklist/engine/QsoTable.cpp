/*
 * Loads a log into compact entries, then sorts, filters and re-reads lines through them. A read
 * fills the entries, one pool of texts and a list of distinct modes; entries refer to the other
 * two by offset and index. Sorting yields a cached permutation of the entries, which a new read
 * invalidates, and a selection walks that permutation and keeps what passes. To fetch a line's
 * bytes again, the code seeks to the stored offset and cuts the line just as the read did, so that
 * a changed line is refused.
 */
#include "worklist/engine/QsoTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include "core/BandTable.h"
#include "core/LogLine.h"
#include "platform/LineReader.h"

namespace pelmar {

namespace {

// The fields the worklist reads, cut in one pass over the line's first ten ";".
struct Fields {
    // These are views into the line that was cut, valid only while its bytes stay in place.
    std::string_view call, when, sent, received, hz, mode;
};

// Notes where the first ten ";" lie, then takes fields between neighbours. For "A;BC;D;" the
// separators are at 1, 4 and 6, so field 2 starts at 2 and is 2 bytes long: "BC".
Fields cut(std::string_view line) {
    std::array<std::size_t, 10> sep{};
    int found = 0;
    std::size_t pos = 0;
    while (found < 10) {
        // After a closing ";" at the very end pos equals the size, so there is nothing left to
        // search.
        const void* hit = pos < line.size() ? std::memchr(line.data() + pos, ';', line.size() - pos) : nullptr;
        if (!hit) break;
        sep[found] = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
        pos = sep[found++] + 1;
    }
    // Field n lies between the (n-1)th and the nth ";"; a field whose closing ";" is
    // missing reads as empty, as everywhere else.
    auto fieldN = [&](int n) -> std::string_view {
        if (found < n) return {};
        const std::size_t start = n == 1 ? 0 : sep[n - 2] + 1;
        return line.substr(start, sep[n - 1] - start);
    };
    return {fieldN(2), fieldN(3), fieldN(5), fieldN(6), fieldN(7), fieldN(10)};
}

// The limits here and in shortKhz keep both lengths within the one byte an entry has for each.
std::string_view shortWhen(std::string_view when) { return when.substr(0, std::min<std::size_t>(when.size(), 12)); }
std::string_view shortKhz(std::string_view hz) {
    const std::string_view k = khzText(hz);
    return k.substr(0, std::min<std::size_t>(k.size(), 255));
}

std::int8_t bandIndex(std::string_view khz) {
    const std::string_view name = BandTable::bandOf(khz);
    if (name.empty()) return -1;
    for (int i = 0; i < BandTable::kCount; ++i) {
        if (BandTable::name(i) == name) return static_cast<std::int8_t>(i);
    }
    return -1;
}

// A text of digits as its number; otherwise above every such number, in byte order of its
// first bytes, so that odd texts sort after the good ones and among themselves.
std::uint64_t numberKey(std::string_view text) {
    // Eighteen digits stay below 2^63, so a good number never reaches the top bit. For a longer
    // text n may wrap around, but it is then not used.
    std::uint64_t n = 0;
    bool digits = !text.empty() && text.size() <= 18;
    for (char c : text) {
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (digits) return n;
    std::uint64_t k = 0;
    // Seven bytes fill 56 bits and leave the top bit free as the mark of an odd text. An empty
    // text gets the mark alone and so comes first among the odd ones; texts alike in their first
    // seven bytes get equal keys.
    for (std::size_t i = 0; i < 7; ++i) {
        k = (k << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    }
    return (std::uint64_t{1} << 63) | k;
}

// Packs the first eight bytes with the first one highest, so that comparing two keys as integers
// compares the texts in byte order. "AB" becomes 0x4142000000000000.
std::uint64_t prefixKey(std::string_view text) {
    std::uint64_t k = 0;
    for (std::size_t i = 0; i < 8; ++i) k = (k << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return k;
}

// With is_transparent and std::equal_to<>, the map can be searched by a string_view without
// building a string for each lookup.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// Replaces the whole table. The old contents go before the file is opened, so a log that cannot be
// opened leaves the table empty, and ok is set only after the last line was read without a
// failure.
QsoTable::Read QsoTable::read(Files& files, const std::filesystem::path& path) {
    entries_.clear();
    pool_.clear();
    modes_.clear();
    orderedValid_ = false;
    Read result;
    auto input = files.openRead(path, &result.error);
    if (!input) return result;
    result.file = input->status();
    // Sized from the file: about a QSO for every 90 bytes, some 30 bytes of texts each.
    const std::uint64_t guess = std::min<std::uint64_t>(result.file.size / 90 + 16, std::uint64_t{1} << 26);
    // A log of 9,000,000 bytes reserves 100,016 entries and 3,000,480 bytes of pool. The cap of
    // 2^26 entries bounds what a huge file reserves up front; the containers still grow past it if
    // needed.
    entries_.reserve(guess);
    pool_.reserve(guess * 30);

    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> modeIndex;
    std::string_view lastMode;
    std::uint32_t lastModeIndex = 0;
    LineReader reader(*input);
    std::string_view bytes;
    std::int64_t line = 0;
    while (reader.next(bytes)) {
        // Every line is counted before the lines without a call are skipped, so numbers match the
        // file. The counter has 64 bits and can step past the 32-bit limit without overflow.
        if (++line > std::numeric_limits<std::int32_t>::max()) break;
        const Fields f = cut(bytes);
        if (f.call.empty()) continue;
        // One QSO adds at most 65535 + 12 + 255 = 65802 bytes to the pool. The margin of 131072 is
        // larger, so the 32-bit offsets still fit after this line is added.
        if (pool_.size() > std::numeric_limits<std::uint32_t>::max() - (std::size_t{1} << 17)) {
            result.error = "the log holds more QSO text than the worklist can keep";
            // The current line was not stored, so it is not counted.
            result.lines = line - 1;
            return result;
        }
        Entry e;
        e.offset = reader.lineStart();
        e.length =
            static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), std::numeric_limits<std::uint32_t>::max()));
        e.line = static_cast<std::int32_t>(line);
        // Taken before the append, so it marks where this QSO's texts begin.
        e.text = static_cast<std::uint32_t>(pool_.size());
        const std::string_view call = f.call.substr(0, std::min<std::size_t>(f.call.size(), 65535));
        const std::string_view when = shortWhen(f.when);
        const std::string_view khz = shortKhz(f.hz);
        e.callLength = static_cast<std::uint16_t>(call.size());
        e.whenLength = static_cast<std::uint8_t>(when.size());
        e.khzLength = static_cast<std::uint8_t>(khz.size());
        // call(), when() and khz() find their texts by adding up the lengths in this order; a
        // change here must be made there too.
        pool_.append(call).append(when).append(khz);
        // Most lines carry the mode of the line before.
        if (f.mode != lastMode || entries_.empty()) {
            // The first QSO comes here even with an empty mode: lastMode starts empty too, and
            // without this its index would point into an empty modes_.
            auto it = modeIndex.find(f.mode);
            if (it == modeIndex.end()) {
                it = modeIndex.emplace(std::string(f.mode), static_cast<std::uint32_t>(modes_.size())).first;
                modes_.emplace_back(f.mode);
            }
            lastModeIndex = it->second;
            // Taken again after each possible growth of modes_, since growing may move the strings
            // the old view pointed into.
            lastMode = modes_[lastModeIndex];
        }
        e.mode = lastModeIndex;
        e.band = bandIndex(khz);
        e.sent = !f.sent.empty();
        e.received = !f.received.empty();
        entries_.push_back(e);
    }
    // Leaving the loop at the limit has counted one line too many, which the minimum takes off
    // again.
    result.lines = std::min<std::int64_t>(line, std::numeric_limits<std::int32_t>::max());
    if (reader.failed()) {
        result.error = reader.error();
        return result;
    }
    result.ok = true;
    return result;
}

// The table costs this much a QSO beside its texts.
static_assert(sizeof(QsoTable::Entry) == 32);

// Binary search works because read appends entries in rising line order, with each number at most
// once.
const QsoTable::Entry* QsoTable::find(std::int32_t line) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), line,
                               [](const Entry& e, std::int32_t n) { return e.line < n; });
    return it != entries_.end() && it->line == line ? &*it : nullptr;
}

// Returns the entries' indexes sorted as asked, from the cache when the order is the same as last
// time. The reference is to the cache itself, so the next call with another order overwrites what
// it shows.
const std::vector<std::uint32_t>& QsoTable::orderOf(const QsoOrder& order) const {
    if (orderedValid_ && orderedBy_ == order) return ordered_;
    const std::size_t n = entries_.size();
    ordered_.resize(n);
    if (order.column == QsoColumn::Line) {
        for (std::size_t i = 0; i < n; ++i) ordered_[i] = static_cast<std::uint32_t>(i);
    } else {
        // Sorting small pairs of key and index keeps most comparisons to integers and leaves the
        // entries themselves in line order, as find needs.
        struct Keyed {
            std::uint64_t key;
            std::uint32_t index;
        };
        std::vector<Keyed> keyed(n);
        std::vector<std::uint32_t> modeRank;
        if (order.column == QsoColumn::Mode) {
            // Turns mode names into ranks once, so that the sort compares numbers. With modes_
            // {"SSB", "CW"}, byName is {1, 0} and modeRank {1, 0}: CW ranks 0 and SSB 1.
            std::vector<std::uint32_t> byName(modes_.size());
            for (std::size_t i = 0; i < byName.size(); ++i) byName[i] = static_cast<std::uint32_t>(i);
            std::sort(byName.begin(), byName.end(), [&](auto a, auto b) { return modes_[a] < modes_[b]; });
            modeRank.resize(modes_.size());
            for (std::size_t r = 0; r < byName.size(); ++r) modeRank[byName[r]] = static_cast<std::uint32_t>(r);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Entry& e = entries_[i];
            std::uint64_t key = 0;
            switch (order.column) {
                case QsoColumn::Call: key = prefixKey(call(e)); break;
                case QsoColumn::Date:
                case QsoColumn::Time: key = numberKey(when(e)); break;
                // A QSO in no band gets 127 in place of -1, which puts it after the lower band
                // indexes.
                case QsoColumn::Band: key = static_cast<std::uint64_t>(e.band < 0 ? 127 : e.band); break;
                case QsoColumn::Khz: key = numberKey(khz(e)); break;
                case QsoColumn::Mode: key = modeRank[e.mode]; break;
                // False counts as 0, so ascending order puts the QSOs without a card sent first.
                case QsoColumn::Sent: key = e.sent; break;
                case QsoColumn::Received: key = e.received; break;
                case QsoColumn::Line: break;
            }
            keyed[i] = {key, static_cast<std::uint32_t>(i)};
        }
        if (order.column == QsoColumn::Call) {
            // Calls that share their first eight bytes are compared whole.
            std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
                if (a.key != b.key) return a.key < b.key;
                const std::string_view ca = call(entries_[a.index]);
                const std::string_view cb = call(entries_[b.index]);
                // With equal keys, calls of at most eight bytes can differ only in the zero bytes
                // that pad the key, so comparing their lengths settles it.
                if (ca.size() > 8 || cb.size() > 8) {
                    if (const int c = ca.compare(cb); c != 0) return c < 0;
                } else if (ca.size() != cb.size()) {
                    return ca.size() < cb.size();
                }
                // Makes the order total: std::sort does not keep equal elements in place by
                // itself.
                return a.index < b.index;
            });
        } else {
            std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                return a.key != b.key ? a.key < b.key : a.index < b.index;
            });
        }
        for (std::size_t i = 0; i < n; ++i) ordered_[i] = keyed[i].index;
    }
    if (order.descending) std::reverse(ordered_.begin(), ordered_.end());
    orderedBy_ = order;
    orderedValid_ = true;
    return ordered_;
}

// Tests the entries in sorted order, so the result needs no sort of its own. The conditions are
// prepared once before the loop: lists sorted for binary search, the mode turned into its index.
std::vector<std::uint32_t> QsoTable::select(const QsoFilter& filter, const QsoOrder& order) const {
    const std::vector<std::uint32_t>& all = orderOf(order);
    // Views into the filter's own strings, which outlive this call; only the views get sorted.
    std::vector<std::string_view> calls(filter.calls.begin(), filter.calls.end());
    std::sort(calls.begin(), calls.end());
    std::vector<std::int32_t> lines = filter.lines;
    std::sort(lines.begin(), lines.end());
    // -1 stands for no mode condition; 64 bits hold that beside every 32-bit index.
    std::int64_t mode = -1;
    if (!filter.mode.empty()) {
        auto it = std::find(modes_.begin(), modes_.end(), filter.mode);
        // A mode the log does not hold can match no QSO.
        if (it == modes_.end()) return {};
        mode = it - modes_.begin();
    }
    auto passes = [&](const Entry& e) {
        switch (filter.need) {
            case QslNeed::Any: break;
            case QslNeed::NotSent:
                if (e.sent) return false;
                break;
            case QslNeed::ReceivedNotSent:
                if (!e.received || e.sent) return false;
                break;
            case QslNeed::NotReceived:
                if (e.received) return false;
                break;
        }
        // A negative band sets no condition, so this filter cannot ask for the QSOs in no band.
        if (filter.band >= 0 && e.band != filter.band) return false;
        if (mode >= 0 && e.mode != mode) return false;
        if (!filter.call.empty()) {
            const std::string_view c = call(e);
            if (filter.exactCall ? c != filter.call : !c.starts_with(filter.call)) return false;
        }
        if (!filter.fromDate.empty() || !filter.toDate.empty()) {
            // Only the day is compared, so toDate includes its whole day: "200503142359" is cut to
            // "20050314" and passes a toDate of "20050314". An empty field 3 sorts before every
            // date, so it fails a fromDate but passes a toDate alone.
            const std::string_view day = when(e).substr(0, std::min<std::size_t>(e.whenLength, 8));
            if (!filter.fromDate.empty() && day < filter.fromDate) return false;
            if (!filter.toDate.empty() && day > filter.toDate) return false;
        }
        if (!calls.empty() && !std::binary_search(calls.begin(), calls.end(), call(e))) return false;
        if (!lines.empty() && !std::binary_search(lines.begin(), lines.end(), e.line)) return false;
        return true;
    };
    std::vector<std::uint32_t> shown;
    for (std::uint32_t i : all) {
        if (passes(entries_[i])) shown.push_back(i);
    }
    return shown;
}

// Cuts and shortens exactly as read does; a limit changed in one place only would make unchanged
// lines look changed. For fields 5 and 6 only empty or filled counts, so another date in a filled
// field is still the same QSO.
bool QsoTable::sameQso(const Entry& e, std::string_view lineBytes) const {
    const Fields f = cut(lineBytes);
    return f.call.substr(0, std::min<std::size_t>(f.call.size(), 65535)) == call(e) && shortWhen(f.when) == when(e) &&
           shortKhz(f.hz) == khz(e) && f.mode == mode(e) && f.sent.empty() != e.sent &&
           f.received.empty() != e.received;
}

// Stops at the first line that fails, and lines then still holds those gathered before it, so
// callers must go by the return value. With no indexes it succeeds without opening the file.
bool QsoTable::readLines(Files& files, const std::filesystem::path& path, const std::vector<std::uint32_t>& indexes,
                         std::vector<std::pair<std::int32_t, std::string>>& lines, std::string* reason,
                         std::int32_t* changedLine) const {
    lines.clear();
    if (indexes.empty()) return true;
    auto input = files.openRead(path, reason);
    if (!input) return false;
    for (std::uint32_t i : indexes) {
        // An index beyond the table throws std::out_of_range.
        const Entry& e = entries_.at(i);
        std::string bytes(e.length, '\0');
        std::size_t got = 0;
        if (!input->seek(e.offset)) {
            if (reason) *reason = input->error();
            return false;
        }
        // A read may return fewer bytes than asked for, so it is repeated until the line is full;
        // 0 means the end of the file.
        while (got < bytes.size()) {
            const long long n = input->read(bytes.data() + got, bytes.size() - got);
            if (n < 0) {
                if (reason) *reason = input->error();
                return false;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        // A short count means the file now ends before the line did, so it is refused whatever its
        // fields say.
        if (got != e.length || bytes.find('\r') != std::string::npos || !sameQso(e, bytes)) {
            if (changedLine) *changedLine = e.line;
            if (reason) *reason = "line " + std::to_string(e.line) + " is no longer the QSO that was read";
            return false;
        }
        lines.emplace_back(e.line, std::move(bytes));
    }
    return true;
}

}  // namespace pelmar
