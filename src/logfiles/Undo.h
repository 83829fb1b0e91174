#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/LineIndex.h"
#include "logfiles/engine/SaveEngine.h"
#include "logfiles/engine/UndoJournal.h"

namespace pelmar {

struct Context;

// What "Undo Last Save" would do now: the last save not taken back, the line edits that take
// its stamps out, and the stamps it cannot take back, each with why.
struct UndoPlan {
    struct Refused {
        JournalStamp stamp;
        std::string why;
    };
    bool found = false;   // a save to undo
    std::string problem;  // the journal or the log could not be read: the message
    JournalSave save;
    std::vector<LineEdit> edits;       // in line order
    std::vector<JournalStamp> undone;  // the stamps the edits take out
    std::vector<JournalStamp> gone;    // those out already: their lines hold the text before the save
    std::vector<Refused> refused;
};

// The last save of the journal not taken back yet, held against the log's lines, which are
// read from the entry of `index` (see LineIndex) before the first of them when one is given.
UndoPlan planUndo(Files& files, const std::filesystem::path& folder, const std::string& logname,
                  const LineIndex* index = nullptr);

// The Yes/No question of a plan.
std::string undoQuestion(const UndoPlan& plan);

// Enables "Undo Last Save" while the current log's journal holds a save not taken back.
void showUndoState(Context& ctx);
// "Undo Last Save": asks, then takes the stamps of the last save back under the save lock.
void undoLastSave(Context& ctx);

}  // namespace pelmar
