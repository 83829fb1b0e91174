#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logfiles/engine/SaveEngine.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace pelmar {

// The undo journal of a log: every stamp its saves put in, so that "Undo Last Save" can take
// back exactly those. One text file a log in the backup folder, named after the log with
// ".undo" (no ".bak": deleting the backups leaves it); its grammar is in
// docs/save-protocol.md. A record of a save is its "save" line, a "stamp" line for each stamp
// (line, field, stamp, the line's text after the save) and a "saved" line with the CRC-32C of
// the others; "undone" marks a save taken back.
//
// Only Pelmar appends to it, with the save lock held, after cutting off a line a crash left
// half written. A reader takes whole lines only and a save only with its "saved" line, so a
// journal cut at any byte reads as the records that were whole; a save whose record is
// missing is still a save, only one that Undo cannot take back.

struct JournalStamp {
    std::int64_t line = 0;
    int field = 0;  // 5: QSL sent, 6: QSL received
    std::string stamp;
    std::string after;  // the line's text after the save, without its line end
};

struct JournalSave {
    std::uint64_t number = 0;
    LocalDateTime when;
    std::string logname;
    std::vector<JournalStamp> stamps;  // in line order
    bool undone = false;
};

struct Journal {
    std::vector<JournalSave> saves;  // whole records, in the order of the saves
    std::uint64_t lastNumber = 0;    // the highest number any line gives, whole record or not

    // The last save whose stamps were not taken back; null when there is none.
    const JournalSave* lastOpen() const;
};

// "PelmarBackup/<logname>.undo" below the application folder.
std::filesystem::path journalPath(const std::filesystem::path& folder, const std::string& logname);

Journal parseJournal(std::string_view text);
std::string formatSave(const JournalSave& save);
std::string formatUndone(std::uint64_t number);

// Reads a journal; one that does not exist is empty. False with *reason when it cannot be read.
bool readJournal(Files& files, const std::filesystem::path& path, Journal& journal, std::string* reason);
// Reads the journal's end, as much as it takes for its last number and, when asked, its last
// save not taken back: `saves` holds the records of that end only. False with *reason as above.
bool readJournalEnd(Files& files, const std::filesystem::path& path, Journal& journal, std::string* reason,
                    bool lastOpen = true);

// How many saves a journal keeps when it is compacted: those Undo can reach.
inline constexpr std::size_t kKeptSaves = 1000;

// How a write to the journal ended: written and flushed, not (or not wholly) written, or
// written but not known to be on the disk.
enum class JournalWrite { Written, NotWritten, NotFlushed };

// Appends whole lines, after cutting off what follows the journal's last whole line; creates
// the journal (and the backup folder) when missing; flushed. On failure the reason in *reason.
JournalWrite appendToJournal(Files& files, const std::filesystem::path& path, std::string_view lines,
                             std::string* reason);

// The stamps among a save's changed lines: each field 5 or 6 that was empty and holds `stamp`.
std::vector<JournalStamp> stampsOf(const std::vector<ChangedLine>& changed, std::string_view stamp);

// Writes the journal anew with its last kKeptSaves saves and their "undone" lines, then
// `lines`, and renames it over the old one. On failure the reason in *reason; the old journal
// is then as it was.
JournalWrite compactJournal(Files& files, const std::filesystem::path& path, std::string_view lines,
                            std::string* reason);

// Records a save with the next number; nothing when it put no stamp in. A journal grown
// large is compacted on the way. Under the save lock. On failure the reason in *reason; the
// lines written go to *record.
JournalWrite recordSave(Files& files, const std::filesystem::path& folder, const std::string& logname,
                        const LocalDateTime& when, std::vector<JournalStamp> stamps, std::string* reason,
                        std::string* record = nullptr);

// Takes the record that recordSave wrote last off the journal's end again, for a save that
// was not made; false when the journal does not end with it or cannot be cut. Under the save
// lock, as that record was written.
bool takeBackRecord(Files& files, const std::filesystem::path& path, std::string_view record, std::string* reason);

// A save's or an undo's record in the journal, written while its rewrite waits on the log
// (see WhileStill) and cut off again when the rewrite then is not made. `write` writes it for
// the lines the rewrite changes and hands back in *lines what it wrote.
class RecordInWait {
public:
    using Write = std::function<JournalWrite(const std::vector<ChangedLine>& changed, std::string* lines)>;
    RecordInWait(Files& files, std::filesystem::path journal, Write write);
    RecordInWait(const RecordInWait&) = delete;
    RecordInWait& operator=(const RecordInWait&) = delete;

    const WhileStill& still() const { return still_; }
    // How the write in the wait ended; nothing when there was none, or it was taken back.
    const std::optional<JournalWrite>& written() const { return written_; }

private:
    std::optional<JournalWrite> written_;
    std::string lines_;
    WhileStill still_;
};

}  // namespace pelmar
