#pragma once

#include <cstdint>
#include <string>

namespace pelmar {

// What a window says to a screen reader: a result that a sighted user reads off a label or
// sees blink. A procedure calls say(); the view speaks each new text once, also a text said
// twice. Texts are single-byte (Windows-1252) like every text of the window model.
struct Announcement {
    std::string text;
    std::uint64_t said = 0;  // how many texts were said; the view speaks when it moves

    void say(std::string words) {
        text = std::move(words);
        ++said;
    }
};

}  // namespace pelmar
