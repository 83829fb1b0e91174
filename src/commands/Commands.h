#pragma once

namespace pelmar {

struct Context;

// The commands of the menus and of the clickable controls; each runs to its end.
void Band_Click(Context& ctx, int index);  // band(index): band filter
void Mode_Click(Context& ctx, int index);  // mode(index): mode filter
void BandDisplay_Click(Context& ctx);      // drops the band filter
void ModDisplay_Click(Context& ctx);       // drops the mode filter
void SelOpen_Click(Context& ctx);          // after the click has toggled the tick
void ClearButton_Click(Context& ctx);      // Clear Screen
void SaveButton_Click(Context& ctx);       // Save Data
void UndoLastSave_Click(Context& ctx);     // Data -> Undo Last Save
void showNextGridPage(Context& ctx);       // Page Down or the wheel: the grid's next 15 QSOs
void showPreviousGridPage(Context& ctx);   // Page Up or the wheel: the grid's 15 QSOs before
// Asks the exit question; true when the main window is to close.
bool Last_Call_Before_Exit(Context& ctx);

}  // namespace pelmar
