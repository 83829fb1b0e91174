#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cards/engine/AdifExport.h"
#include "cards/engine/LabelLayout.h"

namespace pelmar {

struct Context;

// The outgoing cards of a batch of QSOs: their labels, their ADIF file, and one save that
// marks them sent. A batch holds the log's line numbers with the lines' bytes as the
// worklist read them; a save checks each line against those bytes.
using CardQsos = std::vector<std::pair<std::int32_t, std::string>>;

// What a piece of card work came to: whether it was done, and the words that say so (for
// the window's status and a screen reader). Failures and notes were shown in a message box.
struct CardsReport {
    bool done = false;
    std::string spoken;
};

// The labels of the batch, signed at the foot with the operator's call of the title.
LabelSheet cardLabels(const Context& ctx, const CardQsos& qsos, const SheetFormat& format, DateStyle dates,
                      int firstSlot);

// True when a file may be written at `target`; else, after a message, false: the log itself
// is never written over.
bool mayWriteTo(Context& ctx, const std::filesystem::path& target);

// The batch as an ADIF file at `target`, and the whole current log; what ADIF cannot carry
// is shown as notes afterwards.
CardsReport exportCardsAdif(Context& ctx, const std::filesystem::path& target, const CardQsos& qsos,
                            const WorkProgress& progress);
CardsReport exportLogAdif(Context& ctx, const std::filesystem::path& target, const WorkProgress& progress);

// After the labels were written or printed: asks "Mark these N QSOs as sent today?",
// naming the QSOs marked sent already (left as they are), and on Yes stamps today's date
// into field 5 of the others in one save, through the save lock, its crash safety and the
// undo journal, so that Undo Last Save takes it back. The batch then holds the lines as the
// save left them.
CardsReport markCardsSent(Context& ctx, CardQsos& qsos);

}  // namespace pelmar
