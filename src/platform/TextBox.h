#pragma once

#include <string>

namespace pelmar {

// A one-line text box. Setting the text from code runs no handler: the poll is its only observer.
struct TextBox {
    std::string text;
};

}  // namespace pelmar
