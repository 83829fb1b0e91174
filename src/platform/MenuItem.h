#pragma once

#include <string>

namespace pelmar {

// A menu item. A caption "-" is shown as a separator line.
struct MenuItem {
    std::string caption;
    bool visible = true;
    bool enabled = true;
};

}  // namespace pelmar
