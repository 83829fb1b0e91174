#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "worklist/engine/QsoFilter.h"
#include "worklist/engine/QsoTable.h"

namespace pelmar {

// The worklist window's model: every QSO of the current log, read once and read again when
// the log changes, the filter and order the operator chose, the rows shown, and the ticks
// waiting for a save. It knows files, not windows; the commands turn what it holds into
// saves and messages.
class Worklist {
public:
    // A QSO's ticks, kept by its line number with what the QSO was, so that a log read
    // again keeps them only on the same QSO.
    struct Tick {
        bool sent = false;
        bool received = false;
        std::string call;
        std::string when;
    };

    enum class Follow { Unchanged, Read, Failed };

    // Reads the log at `log` when it is not the one read or has changed since (size, time
    // or file), as the poll tells a changed log. Ticks stay on the lines that still hold
    // their QSO with the ticked field empty. Failed: see error(); the table then is what
    // was read before the failure.
    Follow follow(Files& files, const std::filesystem::path& log);
    // Whether follow would read the log: it is not the one read, or it changed since.
    bool stale(Files& files, const std::filesystem::path& log) const;
    // Forgets the file read, so that the next follow reads it again.
    void forget() { read_ = false; }
    const std::string& error() const { return error_; }
    // The lines whose ticks the last read dropped: their QSO changed or its field is filled.
    const std::vector<std::int32_t>& droppedTicks() const { return dropped_; }
    const std::filesystem::path& log() const { return log_; }
    bool isRead() const { return read_; }

    const QsoTable& table() const { return table_; }
    const QsoFilter& filter() const { return filter_; }
    const QsoOrder& order() const { return order_; }
    void setFilter(QsoFilter filter);
    void setOrder(QsoOrder order);
    // The table's indexes of the rows shown, in the order shown.
    const std::vector<std::uint32_t>& shown() const { return shown_; }

    // The text a shown row shows in a column, in the log's bytes: the date and time as the
    // grid shows them, the band's name, "Y" or "N" for a QSL field.
    std::string cellText(std::size_t row, QsoColumn column) const;
    // Whether a shown row's field of the Sent or Received column is empty, and ticked.
    bool open(std::size_t row, QsoColumn column) const;
    bool ticked(std::size_t row, QsoColumn column) const;

    // Ticks `column` (Sent or Received) on the shown rows given, where that field is empty;
    // when every such row is ticked already, unticks them instead. The number of rows changed.
    int toggle(const std::vector<int>& rows, QsoColumn column);
    const Tick* tickOf(std::int32_t line) const;
    const std::map<std::int32_t, Tick>& ticks() const { return ticks_; }
    // The table's indexes of the ticked QSOs, in line order.
    std::vector<std::uint32_t> tickedIndexes() const;
    void clearTicks() { ticks_.clear(); }

private:
    void showAgain();

    QsoTable table_;
    std::filesystem::path log_;
    FileStatus seen_;
    bool read_ = false;
    std::string error_;
    QsoFilter filter_;
    QsoOrder order_;
    std::vector<std::uint32_t> shown_;
    std::map<std::int32_t, Tick> ticks_;
    std::vector<std::int32_t> dropped_;
};

}  // namespace pelmar
