#pragma once

#include "core/Context.h"

namespace pelmar {

// The one guard against timer ticks behind a modal box. A message box waits for its answer
// in a nested event loop, and that loop still delivers the timers' ticks. Every handler runs
// inside a HandlerScope; a timer's handler that finds another handler running does nothing,
// so a tick behind a box neither starts a search nor changes what that handler works on.
class HandlerScope {
public:
    explicit HandlerScope(Context& ctx) : ctx_(ctx), behindAnother_(ctx.handlersRunning > 0) { ++ctx_.handlersRunning; }
    ~HandlerScope() { --ctx_.handlersRunning; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

    // True when another handler was running as this one began: a tick to be dropped.
    bool behindAnother() const { return behindAnother_; }

private:
    Context& ctx_;
    bool behindAnother_;
};

}  // namespace pelmar
