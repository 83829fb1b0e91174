#pragma once

namespace pelmar {

// A line or panel that only shows or hides.
struct Mark {
    bool visible = true;
};

}  // namespace pelmar
