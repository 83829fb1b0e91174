#pragma once

namespace pelmar {

// A timer of the window model; the view delivers its ticks while it is enabled.
struct Timer {
    int interval = 0;  // milliseconds
    bool enabled = false;
};

}  // namespace pelmar
