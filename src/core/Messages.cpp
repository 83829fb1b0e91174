/*
 * Builds the message texts that carry values: each function joins fixed wording with its arguments
 * and returns a new string, touching no file and keeping no state, so no order of calls matters.
 * Texts about rewriting the log take a Rewrite, and two small helpers supply the shared "nothing
 * was done" and "try again" phrases, so save and undo speak alike. A text that starts with a line
 * break is made to be appended to another message, while one without a closing period is a
 * fragment or a question that its surroundings complete.
 */
#include "core/Messages.h"

namespace pelmar {

// The line breaks are set whatever the parts hold, so an empty reason still leaves the break after
// the path; reasonLine is the variant that adds nothing then.
std::string failureText(std::string_view what, const std::string& path, const std::string& reason) {
    return std::string(what) + "\n" + path + "\n" + reason;
}

std::string countryFileDamagedText(const std::string& path, std::int64_t line, const std::string& what) {
    const std::string where = line > 0 ? "Line " + std::to_string(line) + ": " : std::string();
    return "The country file is damaged\n" + path + "\n" + where + what +
           ".\nA fresh copy of cty.csv from https://www.country-files.com mends it.";
}

std::string tooManyLinesText(std::int64_t most, const std::string& logPath) {
    const std::string n = std::to_string(most);
    return "The log file has more than " + n + " lines, more than Pelmar can count. Only its first " + n +
           " lines are listed and searched; the backup copy holds them all.\n" + logPath;
}

namespace {

// Lower case and without a period, because callers set it after a semicolon and end the sentence
// themselves. The view refers to a string literal, so it stays valid after the return.
std::string_view again(Rewrite what) {
    return what == Rewrite::Save ? "please save again" : "please try Undo Last Save again";
}

// Capitalised because it opens a sentence; the caller adds the semicolon or period that follows.
std::string_view nothing(Rewrite what) { return what == Rewrite::Save ? "Nothing was saved" : "Nothing was undone"; }

}  // namespace

std::string lineChangedText(std::int64_t line, const std::string& logPath, Rewrite what) {
    // An undo can simply be tried again. A save cannot: its grid still shows the old lines, so the
    // other text asks for a new search and does not use the shared "please save again".
    if (what == Rewrite::Undo) {
        return "The log file changed while Pelmar took the stamps back: line " + std::to_string(line) +
               " no longer holds the text the save left. " + std::string(nothing(what)) + "; " +
               std::string(again(what)) + ".\n" + logPath;
    }
    return "The log file has changed since its QSOs were shown: line " + std::to_string(line) +
           " no longer holds the QSO of the grid. Nothing was saved; please search the call again.\n" + logPath;
}

std::string logKeptChangingText(const std::string& logPath, std::string_view how, Rewrite what) {
    std::string text = what == Rewrite::Save ? "The log file kept changing while Pelmar saved it"
                                             : "The log file kept changing while Pelmar took the stamps back";
    // The cause goes into brackets as a clause without capital or period, as kLogWasCutShort has
    // it: "... while Pelmar saved it (it was cut short). Nothing was saved; please save again." An
    // empty cause drops the brackets too.
    if (!how.empty()) text += " (" + std::string(how) + ")";
    return text + ". " + std::string(nothing(what)) + "; " + std::string(again(what)) + ".\n" + logPath;
}

std::string editRefusedText(std::int64_t line, Rewrite what) {
    return "Pelmar does not make this change to line " + std::to_string(line) +
           " of the log file: it would split the line. " + std::string(nothing(what)) + ".";
}

std::string logLeftAsItWasText(Rewrite what) {
    // "Once that is put right" points back to the failure told before it, so this text makes no
    // sense alone.
    return "\nThe log file was left as it was. " + std::string(nothing(what)) + "; " + std::string(again(what)) +
           " once that is put right.";
}

// Claims less than logLeftAsItWasText: it speaks neither of the log's state nor of trying again.
std::string nothingDoneText(Rewrite what) { return "\n" + std::string(nothing(what)) + "."; }

// The break belongs to the reason, so a caller can append the result unconditionally without
// getting a blank line.
std::string reasonLine(const std::string& reason) { return reason.empty() ? std::string() : "\n" + reason; }

std::string logIsAFolderText(const std::string& logPath) {
    return "The log file " + logPath + " is a folder, not a file.";
}

std::string hostKeptAppendingText(const std::string& logPath) {
    return "Another program wrote to the log file all the time, for some seconds, while Pelmar took the freed bytes "
           "off its end; so Pelmar put back what the log held before, with every line that program wrote.\n" +
           logPath;
}

std::string settingsLinkedText(const std::string& settingsPath) {
    return "Pelmar cannot remember the folder you chose: its settings file is a link to another file, which Pelmar "
           "does not write through. Remove the link, and the next choice is remembered.\n" +
           settingsPath;
}

std::string undoAskText(const std::string& when) { return "Undo the save of " + when + "?"; }

// Takes the remainder, not the total: for 23 entries listInto passes 23 - 20 = 3, giving "and 3
// more", and sets the line break itself.
std::string undoMoreText(std::size_t count) { return "and " + std::to_string(count) + " more"; }

std::string undoNoLineText(std::int64_t line) {
    return "the log file has no line " + std::to_string(line) + " any more";
}

std::string undoLineChangedText(std::int64_t line) {
    return "line " + std::to_string(line) + " no longer holds the text the save left";
}

// Here the cause is the main clause of the sentence, so unlike in logKeptChangingText it must not
// be empty. The shared "nothing was done" phrase is left out on purpose of meaning: some stamps
// may be in the file already.
std::string logDisturbedText(const std::string& logPath, std::string_view how, Rewrite what) {
    return "While Pelmar wrote the log file, " + std::string(how) + ". " +
           (what == Rewrite::Save ? "The stamps may not all have landed"
                                  : "The stamps may not all have been taken out") +
           "; please check the log file. Pelmar looks at it again at its next start.\n" + logPath;
}

std::string saveBusyText(const std::string& holder, Rewrite what) {
    std::string text = "Another Pelmar window saves the log of this folder just now";
    if (!holder.empty()) text += " (process " + holder + ")";
    return text + ". " + std::string(nothing(what)) + "; " + std::string(again(what)) + " in a moment.";
}

std::string logNotCompleteNote(const std::string& tempPath) {
    return "\nThe log file is not completely written. Its new text is kept in " + tempPath +
           "; Pelmar finishes the log from it at its next start.";
}

// This and the texts down to logChangedSinceText are full sentences without a line break at either
// end, which lets unfinishedSaveText set one on a line of its own as its problem.
std::string markerUnreadableText(const std::string& markerPath) {
    return "The marker file " + markerPath + " cannot be read.";
}

std::string markerNotRemovedText(const std::string& markerPath) {
    return "The marker file " + markerPath + " cannot be removed.";
}

std::string tempNotTheSaveText(const std::string& tempPath) {
    return tempPath + " no longer holds the text of that save.";
}

std::string logMissingText(const std::string& logPath) { return "The log file " + logPath + " is missing."; }

std::string filesUnreadableText(const std::string& path) {
    return "The file " + path + " cannot be read to finish the save.";
}

std::string filesNotComparableText(const std::string& tempPath) {
    return "The log file and " + tempPath + " cannot be compared.";
}

std::string logChangedSinceText(const std::string& logPath) {
    return "The log file " + logPath + " was changed after the save stopped.";
}

std::string zerosLeftText(const std::string& logPath, std::uint64_t zeros, std::uint64_t at) {
    return "\nThe log file " + logPath + " holds " + std::to_string(zeros) + " zero bytes from byte " +
           std::to_string(at) +
           " on, which the save put there for the space it needed or freed, and lines stand behind them. Take them "
           "out with an editor that shows them (they show as NUL or as blanks) before the marker file is deleted; "
           "zeros at the log's end Pelmar takes off itself.";
}

std::string unfinishedSaveText(const std::string& problem, const std::string& tempPath, const std::string& markerPath) {
    std::string text = "A save that was cut short could not be finished.\n" + problem + "\n";
    // Equal paths mean that the marker sits inside the temporary file, so there is one file to
    // delete, not two. The comparison is of plain text: both paths must be spelled the same way to
    // be seen as one file.
    if (markerPath == tempPath) {
        text += "The marker at the start of " + tempPath +
                " still records the save, and the file holds the text it was writing. Check the log file, then "
                "delete that file.\n";
    } else {
        text += "The marker file still records the save, and " + tempPath +
                " holds the text it was writing. Check the log file, then delete the marker file.\n";
    }
    text += "Marker file: " + markerPath;
    return text;
}

std::string noLogInFolderText(const std::string& path) {
    return "This folder holds no log file (*.log):\n" + path +
           "\nPelmar works in the folder of your MixW2 log. Please choose the folder that holds it.";
}

std::string cardDateRefusedText(const std::string& typed) {
    return "The card date \"" + typed +
           "\" is no date. Write it as year-month-day, for example 2024-03-15, or leave it empty for today. "
           "Nothing was saved.";
}

std::string worklistLineChangedText(std::int64_t line, const std::string& logPath) {
    return "The log file has changed since the worklist read it: line " + std::to_string(line) +
           " no longer holds the QSO that was ticked. Nothing was saved; the worklist shows the log as it is now.\n" +
           logPath;
}

namespace {

// Only 1 takes the singular; 0 reads "0 QSOs". Both word forms come from the caller, as no ending
// is derived.
std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// In list form the label count is ignored: 24 labels, 30 QSOs and 2 pages give "30 QSOs on 2
// pages". The page count must not be negative, since the cast to unsigned would turn it into a
// huge number.
std::string labelsText(std::size_t labels, std::size_t qsos, int pages, bool list) {
    if (list)
        return counted(qsos, "QSO", "QSOs") + " on " + counted(static_cast<std::uint64_t>(pages), "page", "pages");
    return counted(labels, "label", "labels") + " with " + counted(qsos, "QSO", "QSOs") + " on " +
           counted(static_cast<std::uint64_t>(pages), "sheet", "sheets");
}

std::string labelsWrittenText(std::size_t labels, std::size_t qsos, int pages, bool list, const std::string& path) {
    return labelsText(labels, qsos, pages, list) + " written to " + path;
}

std::string labelsPrintedText(std::size_t labels, std::size_t qsos, int pages, bool list) {
    return labelsText(labels, qsos, pages, list) + " sent to the printer";
}

std::string adifWrittenText(std::uint64_t records, const std::string& path) {
    return counted(records, "QSO", "QSOs") + " written to " + path;
}

std::string adifLeftOutText(std::int64_t line, std::string_view what, std::string_view field) {
    return "Line " + std::to_string(line) + ": \"" + std::string(what) + "\" was left out of " + std::string(field) +
           ", since ADIF cannot carry it.";
}

std::string adifNoQsoText(std::int64_t line) {
    return "Line " + std::to_string(line) + " holds no call and was left out.";
}

// The last argument must bring its own verb, because only " left out." follows it: "the date was"
// gives "the date was left out."
std::string adifNoFieldText(std::int64_t line, std::string_view text, std::string_view fieldWanted,
                            std::string_view fieldsLeftOut) {
    return "Line " + std::to_string(line) + ": \"" + std::string(text) + "\" is no " + std::string(fieldWanted) + "; " +
           std::string(fieldsLeftOut) + " left out.";
}

std::string adifUnknownModeText(std::string_view mode, std::uint64_t qsos) {
    return "The mode \"" + std::string(mode) + "\" (" + counted(qsos, "QSO", "QSOs") +
           ") is none of ADIF's and was written as it is.";
}

std::string markSentQuestion(std::size_t count) {
    if (count == 1) return "Mark this QSO as sent today?";
    return "Mark these " + std::to_string(count) + " QSOs as sent today?";
}

std::string markedSentText(std::size_t count, const std::string& stamp) {
    // The length check also protects the cuts below, as substr throws when its start lies past the
    // end. Only the length is tested, not the digits; "20240315" becomes "15.03.2024", and any
    // other length drops the date from the sentence.
    if (stamp.size() != 8) return counted(count, "QSO", "QSOs") + " marked sent.";
    return counted(count, "QSO", "QSOs") + " marked sent on " + stamp.substr(6, 2) + "." + stamp.substr(4, 2) + "." +
           stamp.substr(0, 4) + ".";
}

}  // namespace pelmar
