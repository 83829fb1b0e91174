#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pelmar {

// CRC-32C (the Castagnoli polynomial of iSCSI and ext4), fed in pieces of any size. Uses the
// processor's CRC instruction where it has one, in three streams at once; a table elsewhere.
// Cannot fail.
class Crc32c {
public:
    // The ways of computing it, all of the same result.
    enum class Kernel { Table, Instruction };
    // Every kernel this processor runs, the table first; the fastest, the last of them, is
    // taken unless asked.
    static std::vector<Kernel> kernels();
    static Kernel fastest();

    Crc32c() : Crc32c(fastest()) {}
    explicit Crc32c(Kernel kernel) : kernel_(kernel) {}

    void update(std::string_view bytes);
    // As if `length` more bytes were fed whose CRC-32C is `next`: a piece that another sum has
    // read already is not read again.
    void append(std::uint32_t next, std::uint64_t length);
    std::uint32_t value() const { return ~state_; }

    // The CRC-32C of the bytes of `first` followed by `secondLength` bytes of CRC `second`.
    static std::uint32_t joined(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
    Kernel kernel_;
};

}  // namespace pelmar
