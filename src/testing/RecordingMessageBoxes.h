#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MessageBoxes.h"

namespace pelmar::testing {

// Records every box and answers questions as told.
class RecordingMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        std::string text;
        std::string title;
        bool question = false;
    };

    void information(std::string_view text, std::string_view title) override {
        shown.push_back({std::string(text), std::string(title), false});
        if (onShow) onShow();
    }
    bool askYesNo(std::string_view text, std::string_view title) override {
        shown.push_back({std::string(text), std::string(title), true});
        if (onShow) onShow();
        return answerYes;
    }

    std::vector<Shown> shown;
    bool answerYes = true;
    // Runs while the box is "open", so a test can look at the state behind it.
    std::function<void()> onShow;
};

}  // namespace pelmar::testing
