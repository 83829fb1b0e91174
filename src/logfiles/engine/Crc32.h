#pragma once

#include <cstdint>
#include <string_view>

namespace pelmar {

// CRC-32 (the polynomial of zip and PNG), fed in pieces: the checksum of the save records an
// earlier Pelmar wrote. Cannot fail.
class Crc32 {
public:
    void update(std::string_view bytes);
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace pelmar
