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
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
    Kernel kernel_;
};

}  // namespace pelmar
