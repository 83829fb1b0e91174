#include "search/Poll.h"

#include "core/Context.h"

namespace pelmar {

// TODO(search): the poll.
void Poll(Context& ctx) { (void)ctx; }
void Convert_To_BigLetters(Context& ctx) { (void)ctx; }
void Fill_ListSel(Context& ctx) { (void)ctx; }

}  // namespace pelmar
