#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace pelmar::testing {

// Serves a text in pieces of a chosen size, to cross block edges at every position, and
// fails after `failAt` bytes when asked.
class MemoryInput : public InputFile {
public:
    MemoryInput(std::string_view text, std::size_t piece, std::size_t failAt = std::string::npos)
        : text_(text), piece_(piece), failAt_(failAt) {}
    long long read(char* buffer, std::size_t size) override {
        if (pos_ >= failAt_) return -1;
        std::size_t n = std::min({size, piece_, text_.size() - pos_, failAt_ - pos_});
        std::memcpy(buffer, text_.data() + pos_, n);
        pos_ += n;
        return static_cast<long long>(n);
    }
    std::string error() const override { return "Input/output error"; }

private:
    std::string text_;
    std::size_t piece_;
    std::size_t failAt_;
    std::size_t pos_ = 0;
};

}  // namespace pelmar::testing
