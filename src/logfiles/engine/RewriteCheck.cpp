/*
 * Rebuilds the text a log held before a rewrite and tells from it whether the log now holds old
 * bytes, new bytes or neither. EditScript packs the differences into a byte string, readEdits
 * loads it back and checks its CRC, and oldText replays it over the new text. comparePages then
 * draws the old and the new text in step with the log. A source keeps its position between calls
 * and copies of it share that position, so it serves one pass in order; files it reads must
 * outlive it.
 */
#include "logfiles/engine/RewriteCheck.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <vector>

#include "logfiles/engine/Crc32c.h"
#include "logfiles/engine/SaveIo.h"

namespace pelmar::saving {

namespace {

constexpr std::uint64_t kPage = 4096;

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
void putNumber(std::string& out, std::uint64_t v) {
    for (; v >= 0x80; v >>= 7) out += static_cast<char>((v & 0x7F) | 0x80);
    out += static_cast<char>(v);
}

bool getNumber(std::string_view in, std::size_t& at, std::uint64_t& v) {
    v = 0;
    // Ten bytes at most, as 64 bits need no more; input that ends inside a number gives false.
    for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(in[at++]);
        v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

// Reads exactly n bytes from where the file stands.
bool readFully(InputFile& in, char* into, std::size_t n) {
    // A read may give fewer bytes than asked, as TempView does at the end of the new text, so the
    // loop goes on. The end of the file counts as failure, like an error.
    for (std::size_t got = 0; got < n;) {
        const long long r = in.read(into + got, n - got);
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace

void EditScript::add(std::uint64_t at, std::uint64_t newBytes, std::string_view oldBytes) {
    // Invariant: the edits come in the order of the new text and do not overlap.
    assert(at >= end_);
    // The place is kept as the gap since the last edit: after 3 new bytes at 100, an edit at 110
    // stores 7.
    putNumber(bytes_, at - end_);
    putNumber(bytes_, newBytes);
    putNumber(bytes_, oldBytes.size());
    bytes_ += oldBytes;
    end_ = at + newBytes;
}

void EditScript::addLine(std::uint64_t at, std::string_view oldLine, std::string_view newLine) {
    const std::size_t most = std::min(oldLine.size(), newLine.size());
    std::size_t front = 0;
    while (front < most && oldLine[front] == newLine[front]) ++front;
    // The shared end may not reach into the shared start: for ";;" becoming ";;;" front is 2 and
    // back must stay 0, or the lengths below would wrap. For "a;;" becoming "a;X;" front is 2 and
    // back 1, which leaves one new byte and no old one.
    std::size_t back = 0;
    while (back < most - front && oldLine[oldLine.size() - 1 - back] == newLine[newLine.size() - 1 - back]) ++back;
    add(at + front, newLine.size() - front - back, oldLine.substr(front, oldLine.size() - front - back));
}

long long TempView::read(char* buffer, std::size_t size) {
    // Without this limit one read could run past the new text into the edits.
    if (at_ < text_) size = static_cast<std::size_t>(std::min<std::uint64_t>(size, text_ - at_));
    const long long n = raw_.read(buffer, size);
    if (n > 0) {
        at_ += static_cast<std::uint64_t>(n);
        // Past the new text, the host bytes follow the edits.
        if (at_ == text_ && skip_ > 0 && !raw_.seek(text_ + skip_)) return -1;
    }
    return n;
}

bool TempView::seek(std::uint64_t offset) {
    at_ = offset;
    // With text_ 1000 and skip_ 50, offset 999 is raw 999 and offset 1000 is raw 1050.
    return raw_.seek(offset < text_ ? offset : offset + skip_);
}

ByteSource bytesOf(InputFile& in, std::uint64_t from) {
    // The file may serve another source between two calls.
    auto at = std::make_shared<std::uint64_t>(from);
    return [&in, at](char* into, std::size_t n) {
        if (!in.seek(*at) || !readFully(in, into, n)) return false;
        *at += n;
        return true;
    };
}

ByteSource zeroBytes() {
    return [](char* into, std::size_t n) {
        std::memset(into, 0, n);
        return true;
    };
}

ByteSource followedBy(ByteSource first, std::uint64_t firstBytes, ByteSource second) {
    auto left = std::make_shared<std::uint64_t>(firstBytes);
    return [first = std::move(first), second = std::move(second), left](char* into, std::size_t n) {
        // With 10 bytes left of the first source, a request for 16 takes 10 from it and 6 from the
        // second.
        const auto a = static_cast<std::size_t>(std::min<std::uint64_t>(n, *left));
        if (a > 0 && !first(into, a)) return false;
        *left -= a;
        return a == n || second(into + a, n - a);
    };
}

ByteSource oldText(InputFile& temp, std::string edits) {
    struct State {
        std::string edits;
        std::size_t at = 0;          // the next edit in `edits`
        std::uint64_t textAt = 0;    // the next byte of the new text
        std::uint64_t same = 0;      // bytes of the new text that stand unchanged before the edit
        std::uint64_t replaced = 0;  // bytes of the new text that the edit replaces
        std::string_view old;        // and what stood there
        bool pending = false;
    };
    // `old` points into `edits`, so both stay in one shared block: copying the source copies only
    // the pointer, and the view stays valid.
    auto s = std::make_shared<State>();
    s->edits = std::move(edits);
    return [&temp, s](char* into, std::size_t n) {
        while (n > 0) {
            if (!s->pending && s->at < s->edits.size()) {
                std::uint64_t oldBytes = 0;
                // Each edit is three numbers, then its old bytes. The length is compared with what
                // remains, so a damaged one cannot reach past the end.
                if (!getNumber(s->edits, s->at, s->same) || !getNumber(s->edits, s->at, s->replaced) ||
                    !getNumber(s->edits, s->at, oldBytes) || oldBytes > s->edits.size() - s->at) {
                    return false;
                }
                s->old = std::string_view(s->edits).substr(s->at, static_cast<std::size_t>(oldBytes));
                s->at += static_cast<std::size_t>(oldBytes);
                s->pending = true;
            }
            if (!s->pending || s->same > 0) {
                // Unchanged new text: before the next edit, or all that follows the last one.
                const auto k =
                    static_cast<std::size_t>(s->pending ? std::min<std::uint64_t>(n, s->same) : std::uint64_t{n});
                if (!temp.seek(s->textAt) || !readFully(temp, into, k)) return false;
                s->textAt += k;
                if (s->pending) s->same -= k;
                into += k;
                n -= k;
            } else if (!s->old.empty()) {
                const std::size_t k = std::min(n, s->old.size());
                std::memcpy(into, s->old.data(), k);
                s->old.remove_prefix(k);
                into += k;
                n -= k;
            } else {
                // The edit is undone: its new bytes are stepped over without output. Over new text
                // "a;X;", the edit (2, 1, no old bytes) yields "a;", skips "X" and goes on with
                // ";".
                s->textAt += s->replaced;
                s->pending = false;
            }
        }
        return true;
    };
}

bool readEdits(InputFile& rawTemp, const SaveMarker& m, std::string& edits) {
    edits.clear();
    Crc32c crc;
    const std::uint64_t from = m.tempNewText();
    if (!readRange(rawTemp, from, from + m.editBytes, nullptr, [&](std::string_view b) {
            crc.update(b);
            edits += b;
            return true;
        })) {
        return false;
    }
    // On false, `edits` may still hold what was read and must not be used.
    return crc.value() == m.editCrc;
}

PageComparison comparePages(InputFile& log, std::uint64_t from, std::uint64_t to, std::uint64_t split,
                            const ByteSource& old, const ByteSource& now) {
    PageComparison r;
    Block here, was, will;
    // The log is sought once and then read straight on, so neither source may move this InputFile.
    // Both must begin at the text for `from`.
    if (from < to && !log.seek(from)) return r;
    int torn = 0;
    for (std::uint64_t at = from; at < to;) {
        // Blocks end on page boundaries of the file.
        const std::uint64_t end = std::min(to, (at / kPage) * kPage + kBlock);
        const auto n = static_cast<std::size_t>(end - at);
        if (!readFully(log, here.data(), n) || !old(was.data(), n) || !now(will.data(), n)) return r;
        for (std::size_t p = 0; p < n;) {
            std::uint64_t pieceEnd = std::min(end, (at + p) / kPage * kPage + kPage);
            // The ranges are written separately, so a page across the split may be old in front
            // and new behind. With a split at 6000, the page from 4096 is judged as [4096, 6000)
            // and [6000, 8192).
            if (split > at + p && split < pieceEnd) pieceEnd = split;
            const auto q = static_cast<std::size_t>(pieceEnd - at);
            const char *l = here.data() + p, *o = was.data() + p, *w = will.data() + p;
            const std::size_t len = q - p;
            const bool isNew = std::memcmp(l, w, len) == 0;
            const bool isOld = std::memcmp(l, o, len) == 0;
            if (!isNew && !isOld) {
                // Cut short in this page: the new text up to a point, the old behind it.
                const std::size_t cut = static_cast<std::size_t>(std::mismatch(l, l + len, w).first - l);
                // With old "aaaa" and new "abcd", a log of "abaa" matches the new text for 2 bytes
                // and the old one after that, so it passes as torn. "aXaa" does not, and a second
                // torn piece is foreign too, since only one write can have been cut short.
                if (++torn > 1 || std::memcmp(l + cut, o + cut, len - cut) != 0) {
                    std::size_t i = 0;
                    while (i < len && (l[i] == o[i] || l[i] == w[i])) ++i;
                    r.read = true;
                    r.foreign = true;
                    // A second torn piece may have no byte that is neither old nor new; then the
                    // start of the piece is given.
                    r.where = at + p + (i < len ? i : 0);
                    return r;
                }
            }
            // A torn piece counts as well. Where old and new text agree, the piece is both and
            // says nothing.
            if (!isOld) r.anyNew = true;
            p = q;
        }
        at = end;
    }
    // Every return for a failed read leaves this false, even with anyNew already set, so `read` is
    // to be looked at first.
    r.read = true;
    return r;
}

}  // namespace pelmar::saving
