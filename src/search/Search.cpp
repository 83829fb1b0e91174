#include "search/Search.h"

#include "core/Context.h"

namespace pelmar {

// TODO(search): the search.
void Search_QSOs(Context& ctx) { (void)ctx; }
void Display_QSO(Context& ctx) { (void)ctx; }
void Overflow_Display(Context& ctx) { (void)ctx; }
void Blink_Tick(Context& ctx) { (void)ctx; }

}  // namespace pelmar
