#include "logfiles/Save.h"

#include "core/Context.h"
#include "logfiles/LogLoading.h"

namespace pelmar {

void Save_QSL_Marks(Context& ctx) {
    // TODO(save): the stamping save.
    (void)ctx;
}

void Error_Display(Context& ctx) { ctx.messages.information("Wrong selection, nothing to save!", kErrorTitle); }

void Finish_Interrupted_Save(Context& ctx) { (void)ctx; }

}  // namespace pelmar
