#pragma once

#include <functional>
#include <string>

namespace pelmar {

// A check box. A user's click toggles `ticked` before any click handling runs.
struct CheckBox {
    std::string caption;
    bool ticked = false;
    // The box's own click handling; most boxes have none.
    std::function<void()> onClick;

    // A user's click that left the box `checked`.
    void click(bool checked) {
        ticked = checked;
        if (onClick) onClick();
    }
};

}  // namespace pelmar
