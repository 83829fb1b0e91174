#pragma once

#include <string_view>

namespace pelmar {

// Modal message boxes. Each call returns when the user has closed the box.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Information icon and a single OK button.
    virtual void information(std::string_view text, std::string_view title) = 0;
    // Yes and No, no icon. True when the answer is Yes.
    virtual bool askYesNo(std::string_view text, std::string_view title) = 0;
};

}  // namespace pelmar
