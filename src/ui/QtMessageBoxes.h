#pragma once

#include <functional>

#include "platform/MessageBoxes.h"

class QWidget;

namespace pelmar::ui {

// Real modal message boxes. `beforeShow` lets the view draw the model's state first.
class QtMessageBoxes : public MessageBoxes {
public:
    void information(std::string_view text, std::string_view title) override;
    bool askYesNo(std::string_view text, std::string_view title) override;

    // The window the boxes belong to; none: the active window.
    QWidget* parent = nullptr;
    std::function<void()> beforeShow;

private:
    QWidget* owner() const;
};

}  // namespace pelmar::ui
