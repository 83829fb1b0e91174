#pragma once

#include <optional>
#include <string_view>

namespace pelmar {

// ADIF's MODE and SUBMODE for a mode name of the log.
struct AdifMode {
    std::string_view mode;
    std::string_view submode;  // empty when the mode has none

    bool operator==(const AdifMode&) const = default;

    // The ADIF mode of a log's field 10: an ADIF mode or submode by its name, or a name
    // loggers write for one (BPSK63, CONTESTIA), in any case and with spaces around it.
    // None for a name ADIF does not know.
    static std::optional<AdifMode> of(std::string_view logMode);
};

}  // namespace pelmar
