#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "awards/AwardBook.h"
#include "core/BandTable.h"
#include "logfiles/Save.h"
#include "worklist/engine/QsoFilter.h"

namespace pelmar {

struct Context;

// The award window's commands: what the cards of the current log add up to for DXCC, by
// the country file of the log's folder, else the packaged one.

// The context's award model, made on first use.
AwardBook& awardBook(Context& ctx);

// Looks for the country file, and counts the current log, where either changed since the
// last look. True when anything was read again.
bool followAwards(Context& ctx);

// After a save: of the cards it stamped into field 6, those that confirm an entity, or an
// entity on a band, for the first time are kept for the award window and the worklist, and
// told to a screen reader, after what the save said (the announcement's count was `said`
// before it). A save that failed leaves the last new ones as they are.
void noteNewOnes(Context& ctx, const StampOutcome& outcome, std::uint64_t said);

// The texts of the award window, as single-byte text like the window model's.
// Which country file is in use and its release; or, with none, how to get one.
std::string countryFileText(const AwardBook& book);
// The country files that exist before the one in use but could not be used, one message
// each; empty when there are none.
std::string countryProblemsText(const AwardBook& book);
// What the last save's cards confirmed for the first time; empty when nothing.
std::string newOnesText(const AwardBook& book);
// The QSOs that count for no entity, and the mode names counted as digital by default.
std::string unplacedText(const AwardBook& book);
// "Fiji (3D2)"
std::string entityText(const AwardBook& book, std::uint16_t entity);

// The columns of the entity table: the entity, its prefix, its DXCC number and QSOs, then a
// mark for each band of the band table and each mode class: "C" confirmed, "W" worked
// and not confirmed, empty when not worked.
inline constexpr int kAwardFixedColumns = 4;
inline constexpr int kAwardColumns = kAwardFixedColumns + BandTable::kCount + kModeClasses;
std::string awardHeading(int column);
std::string awardCellText(const AwardBook& book, std::uint16_t entity, int column);
// The cell as a screen reader gives it: "20m: confirmed".
std::string awardCellSpoken(const AwardBook& book, std::uint16_t entity, int column);
// The totals of one column of the totals table: "All", each band, each mode class
// (kAwardColumns - kAwardFixedColumns + 1 of them).
std::string totalsHeading(int column);
int totalsWorked(const AwardTally::Totals& t, int column);
int totalsConfirmed(const AwardTally::Totals& t, int column);
// The totals in words, "12 entities worked, 7 confirmed; 20m: 9 worked, 5 confirmed; ...".
std::string totalsSpoken(const AwardBook& book);

// The choices of the window's "Show" list, in order: every entity worked, worked and not
// confirmed, not confirmed on some band, then on each band of the band table.
std::vector<std::string> awardShowChoices();
AwardView awardViewOf(int showChoice, bool byPrefix);

// The worklist's filter for the QSOs worth a card among the entities listed, and for every
// QSO of one entity.
QsoFilter chaseFilter(const AwardBook& book, const AwardView& view);
QsoFilter entityFilter(const AwardBook& book, std::uint16_t entity);

}  // namespace pelmar
