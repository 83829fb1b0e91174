#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Test double: records every box and answers questions as told.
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

}  // namespace pelmar
