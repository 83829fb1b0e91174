#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "worklist/engine/QsoFilter.h"

namespace pelmar {

// Every QSO of a log, read once: what the worklist sorts and filters, and where each line
// lies in the file, so that the bytes of a line can be read again for a save or a label.
// Holds no line's bytes beyond the texts it shows.
class QsoTable {
public:
    // One QSO: a line of the log with a call in field 2.
    struct Entry {
        std::uint64_t offset = 0;  // where the line begins in the file
        std::uint32_t length = 0;  // the line's bytes, without its end
        std::int32_t line = 0;     // its number, from 1, counting every line of the file
        std::uint32_t text = 0;    // where its call, field 3 and kHz text begin in the pool
        std::uint16_t callLength = 0;
        std::uint8_t whenLength = 0;  // field 3, at most its first 12 bytes: YYYYMMDDhhmm
        std::uint8_t khzLength = 0;
        std::uint32_t mode = 0;  // index into modes()
        std::int8_t band = -1;   // BandTable index; -1 when the kHz text lies in no band
        bool sent = false;       // field 5 holds something
        bool received = false;   // field 6 holds something
    };

    // What a read found.
    struct Read {
        bool ok = false;         // false: see error; the QSOs read before a failure are kept
        std::string error;       // the system's reason
        FileStatus file;         // the file as it was when the read began
        std::int64_t lines = 0;  // lines of the file read
    };

    // Reads every line of the log at `path`. Lines past 2,147,483,647 are left out.
    Read read(Files& files, const std::filesystem::path& path);

    std::size_t size() const { return entries_.size(); }
    const Entry& entry(std::size_t i) const { return entries_[i]; }
    // The entry of a line number; null when that line is no QSO.
    const Entry* find(std::int32_t line) const;

    std::string_view call(const Entry& e) const { return {pool_.data() + e.text, e.callLength}; }
    // Field 3 as the log has it, at most 12 bytes.
    std::string_view when(const Entry& e) const { return {pool_.data() + e.text + e.callLength, e.whenLength}; }
    std::string_view khz(const Entry& e) const {
        return {pool_.data() + e.text + e.callLength + e.whenLength, e.khzLength};
    }
    std::string_view mode(const Entry& e) const { return modes_[e.mode]; }
    // Every distinct field 10 of the log, in order of first appearance.
    const std::vector<std::string>& modes() const { return modes_; }

    // The entries that pass the filter, as indexes, in the order asked for. The order of all
    // entries is kept for the next call, so that a filter change under one order costs one
    // pass over the entries.
    std::vector<std::uint32_t> select(const QsoFilter& filter, const QsoOrder& order) const;

    // Whether a line's bytes are still the QSO this entry was read from: the same call,
    // field 3 and kHz text, mode, and the same state of fields 5 and 6.
    bool sameQso(const Entry& e, std::string_view lineBytes) const;

    // The bytes that stand now at the entries' places in the file at `path`, each line
    // checked with sameQso: pairs of line number and bytes, in the order given. False, with
    // *reason, when the file cannot be read or a line is no longer its QSO (then
    // *changedLine names it).
    bool readLines(Files& files, const std::filesystem::path& path, const std::vector<std::uint32_t>& indexes,
                   std::vector<std::pair<std::int32_t, std::string>>& lines, std::string* reason,
                   std::int32_t* changedLine = nullptr) const;

private:
    void add(std::uint64_t offset, std::int32_t line, std::string_view bytes);
    const std::vector<std::uint32_t>& orderOf(const QsoOrder& order) const;

    std::vector<Entry> entries_;
    std::string pool_;
    std::vector<std::string> modes_;
    mutable std::vector<std::uint32_t> ordered_;
    mutable QsoOrder orderedBy_;
    mutable bool orderedValid_ = false;
};

}  // namespace pelmar
