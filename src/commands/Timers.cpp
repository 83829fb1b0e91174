#include "commands/Timers.h"

#include "search/Poll.h"
#include "search/Search.h"

namespace pelmar {

void MasterTimer_Timer(Context& ctx) { Poll(ctx); }

void Blinktimer_Timer(Context& ctx) { blinkTick(ctx); }

}  // namespace pelmar
