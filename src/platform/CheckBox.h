#pragma once

#include <string>

namespace pelmar {

// A check box. A user's click toggles `ticked` before any click handling runs.
struct CheckBox {
    std::string caption;
    bool ticked = false;
};

}  // namespace pelmar
