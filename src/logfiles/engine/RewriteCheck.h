#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "logfiles/engine/SaveMarker.h"
#include "platform/Files.h"

// What tells a rewrite cut short from a change that someone else made afterwards: the old
// text made again from the new one and its edits, and the log compared page by page with the
// old and the new text (docs/save-protocol.md, "Old, new or foreign").

namespace pelmar::saving {

// The edits of a save, in the order of the new text: each says where in the new text bytes
// replace which bytes of the old one. The old text is the new one with each edit undone.
class EditScript {
public:
    // The new text's bytes [at, at + newBytes) stand where `oldBytes` stood in the old text;
    // `at` lies behind the end of the edit before.
    void add(std::uint64_t at, std::uint64_t newBytes, std::string_view oldBytes);
    // An old and a new line (each with its line end) at `at` in the new text, as one edit of
    // the bytes between what they share at their start and at their end.
    void addLine(std::uint64_t at, std::string_view oldLine, std::string_view newLine);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::uint64_t end_ = 0;  // in the new text, where the last edit ends
};

// Bytes handed out in order: `into` gets the next n; false when they cannot be had.
using ByteSource = std::function<bool(char* into, std::size_t n)>;

// temp.dat as the rewrite reads it: the new text, then the host bytes copied behind it, with
// the edits between the two left out.
class TempView : public InputFile {
public:
    TempView(InputFile& raw, const SaveMarker& m) : raw_(raw), text_(m.tempNewText()), skip_(m.editBytes) {}
    long long read(char* buffer, std::size_t size) override;
    bool seek(std::uint64_t offset) override;
    std::string error() const override { return raw_.error(); }
    FileStatus status() override { return raw_.status(); }
    InputFile& raw() { return raw_; }

private:
    InputFile& raw_;
    std::uint64_t text_, skip_;
    std::uint64_t at_ = 0;
};

// The bytes of a file from `from` on.
ByteSource bytesOf(InputFile& in, std::uint64_t from);
ByteSource zeroBytes();
// The first source for `first` bytes, then the second.
ByteSource followedBy(ByteSource first, std::uint64_t firstBytes, ByteSource second);
// The old text [F, S0) made again from the new text in `temp` (a TempView) and the edits,
// which *reason tells when they cannot be read or do not fit.
ByteSource oldText(InputFile& temp, std::string edits);
// The edits that raw temp.dat holds behind the new text; false when they cannot be read or
// are not those the marker records.
bool readEdits(InputFile& rawTemp, const SaveMarker& m, std::string& edits);

// How the log's bytes [from, to) stand to the text before a rewrite and the text it writes.
// The rewrite writes [from, to) as ranges, one after the other, each from its start; `split`
// is where the first range it writes meets the second (or none). Each piece of a page (4 KiB
// of the file, the unit the system writes back) within one range holds the one text or the
// other; the one piece a write was cut short in may hold the new text up to a point and the
// old behind it. Anything else is foreign: written by someone else.
struct PageComparison {
    bool read = false;  // false: the log or a source could not be read that far
    bool foreign = false;
    bool anyNew = false;      // a page holds new bytes that differ from the old
    std::uint64_t where = 0;  // when foreign, the first byte that is neither
};
PageComparison comparePages(InputFile& log, std::uint64_t from, std::uint64_t to, std::uint64_t split,
                            const ByteSource& old, const ByteSource& now);

}  // namespace pelmar::saving
