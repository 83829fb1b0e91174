#pragma once

#include <string>

#include "core/MainControls.h"

namespace pelmar {

// The words a screen reader gives for what the main window shows, composed from the window
// model so that they follow it like the captions do. Windows-1252 like the model's texts.

// What the grid and its status labels show for the call last searched ("Q1ABC: 2 QSO found,
// 1 confirmed", "Q1AB: call not in log"); empty while nothing is searched.
std::string searchResultText(const MainControls& w);

// A grid box named from its row as drawn: "QSL received, Q1ABC, 08.01.2024, 10:24,
// 18151 kHz, PSK31, line 1, not yet received", or "QSL received, row 4 empty".
std::string gridBoxName(const MainControls& w, int row, QslColumn column);
// Why a box of a row in use cannot be ticked (its field is set already); else empty.
std::string gridBoxDescription(const MainControls& w, int row, QslColumn column);
// A tick the poll took back because the field is set already.
std::string tickTakenBackText(const MainControls& w, int row, QslColumn column);

// After a save that went through: the stamps it wrote, or that there was nothing to save.
std::string savedText(int sent, int received, const std::string& stamp);
// After an undo that went through.
std::string undoneText(int undone, int refused);
// After a filter command that left no call to search.
std::string filterClearedText(const std::string& filter);

}  // namespace pelmar
