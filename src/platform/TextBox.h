#pragma once

#include <cstddef>
#include <string>

namespace pelmar {

// A one-line text box. Setting the text from code runs no handler: the poll is its only observer.
struct TextBox {
    std::string text;
    // The selected characters, which the next key typed replaces: what a completion added.
    std::size_t selStart = 0;
    std::size_t selLength = 0;

    void setText(std::string value) {
        text = std::move(value);
        selStart = selLength = 0;
    }
    // Puts a completion of the first `typed` characters into the box, the added ones selected.
    void complete(std::string value, std::size_t typed) {
        text = std::move(value);
        selStart = typed < text.size() ? typed : text.size();
        selLength = text.size() - selStart;
    }
    // The selection, when it still belongs to the text: it ends where the text ends.
    bool hasCompletion() const { return selLength > 0 && selStart + selLength == text.size(); }
};

}  // namespace pelmar
