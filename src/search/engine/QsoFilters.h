#pragma once

#include <string>
#include <string_view>

#include "core/Names.h"

namespace pelmar {

// The band and mode filters of a search, as the filter menus set them; "All Bands" and
// "All Modes" let every line pass.
struct QsoFilters {
    std::string band{kAllBands};
    std::string mode{kAllModes};

    // The same band and mode that Extract_Band and Extract_Mode would give, cut only as far
    // as an active filter needs.
    bool pass(std::string_view line) const;
};

}  // namespace pelmar
