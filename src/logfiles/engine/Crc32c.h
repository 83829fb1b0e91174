#pragma once

#include <cstdint>
#include <string_view>

namespace pelmar {

// CRC-32C (the Castagnoli polynomial of iSCSI and ext4), fed in pieces of any size. Uses the
// processor's CRC instruction where it has one, in three streams at once; a table elsewhere.
// Cannot fail.
class Crc32c {
public:
    void update(std::string_view bytes);
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace pelmar
