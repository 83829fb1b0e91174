#include <algorithm>
#include <memory>

#include "FloorFile.h"
#include "Floors.h"

namespace pelmar::bench {

void rewriteFrom(const std::filesystem::path& log, const std::filesystem::path& journal, std::uint64_t from,
                 std::int64_t change) {
    FloorFile file(log, O_RDWR);
    const std::uint64_t size = file.size();
    if (from > size || (change < 0 && static_cast<std::uint64_t>(-change) > size - from)) {
        std::fprintf(stderr, "floor: %s is too short to rewrite from byte %llu\n", log.string().c_str(),
                     static_cast<unsigned long long>(from));
        std::exit(1);
    }
    // The one read: the old text from the first changed line on, which the new text is.
    const std::uint64_t oldTail = size - from;
    const auto newTail = static_cast<std::size_t>(static_cast<std::int64_t>(oldTail) + change);
    auto text = std::make_unique_for_overwrite<char[]>(std::max(oldTail, std::uint64_t{newTail}) + 1);
    // A longer text stands `change` bytes in (the stamps), a shorter one lacks its first bytes.
    const std::size_t into = change > 0 ? static_cast<std::size_t>(change) : 0;
    if (file.readAt(text.get() + into, static_cast<std::size_t>(oldTail), from) != oldTail) {
        std::fprintf(stderr, "floor: %s shrank while it was read\n", log.string().c_str());
        std::exit(1);
    }
    if (change > 0) std::memset(text.get(), '0', into);
    const char* newText = text.get() + (change < 0 ? static_cast<std::size_t>(-change) : 0);

    // The new text is safe on the disk before the log is touched ...
    FloorFile copy(journal, O_WRONLY | O_CREAT | O_TRUNC);
    copy.write(newText, newTail);
    copy.sync();
    copy.close();
    // ... and then written in place.
    file.writeAt(newText, newTail, from);
    if (change < 0) file.truncate(from + newTail);
    file.sync();
    file.close();
}

}  // namespace pelmar::bench
