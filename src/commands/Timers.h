#pragma once

namespace pelmar {

struct Context;

// The timers' handlers. Each does nothing while another handler runs, that is for a tick
// that a modal box delivers: such a tick must neither start a second search nor change
// what the box's handler works on.
void MasterTimer_Timer(Context& ctx);  // the input poll
void Blinktimer_Timer(Context& ctx);   // the blinking status text

}  // namespace pelmar
