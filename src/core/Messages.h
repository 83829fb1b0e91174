#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelmar {

// Every text that Pelmar shows in a message box, with the two titles of its notices. Every
// layer may use them; the view shows them as they are.

inline constexpr std::string_view kErrorTitle = "System Error Information";
inline constexpr std::string_view kInfoTitle = "System Information";

inline constexpr std::string_view kExitQuestion = "           Are you sure?";
inline constexpr std::string_view kExitTitle = "   Exit the nice Pelmar";
inline constexpr std::string_view kNothingToSave = "Wrong selection, nothing to save!";
inline constexpr std::string_view kOverflow = "Display Overflow / More then 15 QSO";
inline constexpr std::string_view kDeleteHint = "For delete files use 'Data' / 'Delete Backup Logfiles'";
inline constexpr std::string_view kUsage =
    "Usage: pelmar [folder | log file]\nThe folder must exist and hold the log; a log file (*.log) opens its folder "
    "with that log.";
// The folder chooser's answer to a folder without a log; path is the folder's native path.
std::string noLogInFolderText(const std::string& path);

// What failed, the first line of a failure text.
inline constexpr std::string_view kCannotReadLog = "Cannot read the log file";
inline constexpr std::string_view kCannotWriteLog = "Cannot write the log file";
inline constexpr std::string_view kCannotReadFile = "Cannot read the file";
inline constexpr std::string_view kCannotWriteFile = "Cannot write the file";
inline constexpr std::string_view kCannotWriteBackup = "Cannot write the backup file";
inline constexpr std::string_view kCannotCreateBackupFolder = "Cannot create the backup folder";
inline constexpr std::string_view kCannotWriteBackupMarker = "Cannot write the marker file";
inline constexpr std::string_view kCannotReadModes = "Cannot read the modes file";
inline constexpr std::string_view kCannotListBackups = "Cannot list the backup folder";
// Said at loading, after the failure text, when the log can be read but not written.
inline constexpr std::string_view kSaveWillFail =
    "\nIts QSOs are shown, but Save Data cannot stamp them until the log file can be written.";

// Reasons of Pelmar's own, where the system gives none.
inline constexpr std::string_view kIsTheLog = "It is the log file under another name, which Pelmar does not empty.";
inline constexpr std::string_view kShorterThanWritten = "The file is shorter than it was written.";
inline constexpr std::string_view kNoFreeBackupName = "Every name for a backup of this minute is taken.";

// A log with more lines than Pelmar counts: only the first `most` are listed and searched.
std::string tooManyLinesText(std::int64_t most, const std::string& logPath);

// The text of a failure message: what failed, the file's native path and the reason.
std::string failureText(std::string_view what, const std::string& path, const std::string& reason);

// The save's texts; paths are native paths. A rewrite of the log is a save of stamps or the
// undo of one, and its texts say which.
enum class Rewrite { Save, Undo };
std::string lineChangedText(std::int64_t line, const std::string& logPath, Rewrite what);
// How another program changed the log while Pelmar saved it, for the two texts below.
inline constexpr std::string_view kLogWasReplaced = "it was replaced by another file";
inline constexpr std::string_view kLogWasCutShort = "it was cut short";
inline constexpr std::string_view kLogWasRewritten = "another program wrote into it";
std::string logKeptChangingText(const std::string& logPath, std::string_view how, Rewrite what);
std::string editRefusedText(std::int64_t line, Rewrite what);
std::string logDisturbedText(const std::string& logPath, std::string_view how, Rewrite what);
std::string hostKeptAppendingText(const std::string& logPath);
// Another window's save holds the folder; holder is its process id, perhaps empty.
std::string saveBusyText(const std::string& holder, Rewrite what);
// After a failure that left the log as it was.
std::string logLeftAsItWasText(Rewrite what);
std::string logNotCompleteNote(const std::string& tempPath);
// After a failure before the log was touched.
std::string nothingDoneText(Rewrite what);
// The system's reason, last in a message.
std::string reasonLine(const std::string& reason);
std::string logIsAFolderText(const std::string& logPath);

// The view's settings file is a link: Qt would write into whatever it leads to.
std::string settingsLinkedText(const std::string& settingsPath);

// The undo journal and "Undo Last Save".
inline constexpr std::string_view kCannotReadJournal = "Cannot read the undo journal";
inline constexpr std::string_view kCannotWriteJournal = "Cannot write the undo journal";
inline constexpr std::string_view kSaveNotInJournal =
    "\nThe stamps were saved, but their record could not be written: Undo Last Save cannot take them back.";
inline constexpr std::string_view kJournalNotFlushed =
    "\nThe stamps were saved and noted in the undo journal, but the journal could not be flushed to the disk: "
    "should the computer stop before the system writes it, Undo Last Save cannot take them back.";
inline constexpr std::string_view kUndoTitle = "Undo Last Save";
inline constexpr std::string_view kNothingToUndo = "There is no save of this log file to undo.";
std::string undoAskText(const std::string& when);
inline constexpr std::string_view kUndoTakesOut = "\n\nThese stamps are taken out of the log file again:";
inline constexpr std::string_view kUndoGoneAlready =
    "\n\nThese are no longer in the log file (it was replaced by an older copy, or an undo cut short was "
    "finished at a start); Yes notes them as taken back:";
inline constexpr std::string_view kUndoCannot = "\n\nThese cannot be undone and stay as they are:";
inline constexpr std::string_view kUndoNothingLeft =
    "\n\nNothing is left to take out. Yes marks the save as undone, so that the save before it can be undone next.";
std::string undoMoreText(std::size_t count);
// Lines of a box that lists things: the first twenty of `items`, a line each, then "and N
// more" when there are more than twenty of all `total`. A box must fit on the screen.
inline constexpr std::size_t kListedInABox = 20;
template <class T, class Text>
void listInto(std::string& out, const std::vector<T>& items, Text text, std::uint64_t total) {
    for (std::size_t i = 0; i < items.size() && i < kListedInABox; ++i) out += "\n" + text(items[i]);
    if (total > kListedInABox) out += "\n" + undoMoreText(static_cast<std::size_t>(total - kListedInABox));
}
template <class T, class Text>
void listInto(std::string& out, const std::vector<T>& items, Text text) {
    listInto(out, items, text, items.size());
}
inline constexpr std::string_view kUndoRecordOdd = "the undo journal does not describe the line clearly";
std::string undoNoLineText(std::int64_t line);
std::string undoLineChangedText(std::int64_t line);
inline constexpr std::string_view kUndoChangedMeanwhile =
    "The log file or its undo journal changed while the question was open. Nothing was undone.";
inline constexpr std::string_view kUndoNotFlushed =
    "\nThe stamps were taken out of the log file and that was noted in the undo journal, but the journal could not "
    "be flushed to the disk: should the computer stop before the system writes it, the next Undo Last Save offers "
    "the same save again, finds the stamps gone and only notes that.";
inline constexpr std::string_view kUndoNotInJournal =
    "\nThe stamps were taken out of the log file, but that could not be noted in the undo journal: the next Undo "
    "Last Save offers the same save again, finds the stamps gone and only notes that.";

// The worklist.
inline constexpr std::string_view kWorklistTitle = "Worklist";
inline constexpr std::string_view kAwardsTitle = "DXCC Award";

// A country file that could not be used: read, or read as one (the line that is wrong, 0
// for the file as a whole).
inline constexpr std::string_view kCannotReadCountryFile = "Cannot read the country file";
std::string countryFileDamagedText(const std::string& path, std::int64_t line, const std::string& what);
// A card date that is no day of the calendar.
std::string cardDateRefusedText(const std::string& typed);
// A ticked QSO whose line the log no longer holds as the worklist read it.
std::string worklistLineChangedText(std::int64_t line, const std::string& logPath);

// The finishing of a save that was cut short: why it could not be finished, and the message
// around that problem.
std::string markerUnreadableText(const std::string& markerPath);
inline constexpr std::string_view kMarkerDamaged = "The marker file is damaged.";
std::string markerNotRemovedText(const std::string& markerPath);
std::string tempNotTheSaveText(const std::string& tempPath);
std::string logMissingText(const std::string& logPath);
std::string filesUnreadableText(const std::string& path);
std::string filesNotComparableText(const std::string& tempPath);
std::string logChangedSinceText(const std::string& logPath);
// Zero bytes of a save left in the log: how many, and the first one's place.
std::string zerosLeftText(const std::string& logPath, std::uint64_t zeros, std::uint64_t at);
std::string unfinishedSaveText(const std::string& problem, const std::string& tempPath, const std::string& markerPath);

// The outgoing cards: labels, their ADIF file and marking them sent. Log texts come in
// UTF-8 (decoded from the log's code page), as every message shows them.
inline constexpr std::string_view kCardsTitle = "QSL Cards";
inline constexpr std::string_view kCannotWritePdf = "Cannot write the PDF file";
inline constexpr std::string_view kCannotWriteAdif = "Cannot write the ADIF file";
inline constexpr std::string_view kNotTheLog = "Pelmar does not write over the log file; please choose another name.";
inline constexpr std::string_view kNoQsosForCards = "There are no QSOs to make cards for.";
inline constexpr std::string_view kCannotPrint = "Cannot print the labels";
inline constexpr std::string_view kNoPrinter =
    "Windows knows no printer to print on. Write PDF makes a file of the labels that another program can print.";
// "24 labels with 30 QSOs on 1 sheet" (a list: "30 QSOs on 1 page"), then "written to PATH"
// or "sent to the printer".
std::string labelsText(std::size_t labels, std::size_t qsos, int pages, bool list);
std::string labelsWrittenText(std::size_t labels, std::size_t qsos, int pages, bool list, const std::string& path);
std::string labelsPrintedText(std::size_t labels, std::size_t qsos, int pages, bool list);
std::string adifWrittenText(std::uint64_t records, const std::string& path);
// What an export left out, one line each.
std::string adifLeftOutText(std::int64_t line, std::string_view what, std::string_view field);
std::string adifNoQsoText(std::int64_t line);
std::string adifNoFieldText(std::int64_t line, std::string_view text, std::string_view fieldWanted,
                            std::string_view fieldsLeftOut);
std::string adifUnknownModeText(std::string_view mode, std::uint64_t qsos);
// "Mark these N QSOs as sent today?", "Mark this QSO as sent today?".
std::string markSentQuestion(std::size_t count);
inline constexpr std::string_view kSentAlreadyHeading = "\n\nMarked sent already, and left as they are:";
inline constexpr std::string_view kCannotMarkHeading =
    "\n\nTheir lines have no field for the date sent, and stay as they are:";
inline constexpr std::string_view kAllSentAlready = "These QSOs are all marked sent already; nothing was saved.";
std::string markedSentText(std::size_t count, const std::string& stamp);

}  // namespace pelmar
