#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelmar {

// A count as the labels show it: decimal, a space where a minus sign would stand, then
// the fixed text (" 3 QSO found").
inline std::string countText(std::int32_t count, std::string_view fixed) {
    std::string text = count < 0 ? std::string() : std::string(" ");
    text += std::to_string(count);
    text += fixed;
    return text;
}

}  // namespace pelmar
