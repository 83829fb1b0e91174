/*
 * Keeps the operator's ticks beside a table read from the log, and the list of rows that a filter
 * and an order pick from it. Ticks are kept by line number with the call and time of their QSO,
 * and rows shown are indexes into the table. follow reads the log again when its file status
 * differs and then settles which ticks still hold; showAgain must run after any change of table,
 * filter or order, as the old indexes no longer fit.
 */
#include "worklist/Worklist.h"

#include "core/BandTable.h"
#include "core/LogLine.h"

namespace pelmar {

namespace {

// All five values have to agree; the content of the file is not compared.
bool unchanged(const FileStatus& a, const FileStatus& b) {
    return a.exists == b.exists && a.size == b.size && a.modifiedNs == b.modifiedNs && a.device == b.device &&
           a.file == b.file;
}

}  // namespace

bool Worklist::stale(Files& files, const std::filesystem::path& log) const {
    return !read_ || log != log_ || !unchanged(files.status(log), seen_);
}

Worklist::Follow Worklist::follow(Files& files, const std::filesystem::path& log) {
    const FileStatus now = files.status(log);
    if (read_ && log == log_ && unchanged(now, seen_)) return Follow::Unchanged;
    dropped_.clear();
    // Line numbers of one log mean nothing in another. The test needs the old log_, so it comes
    // before the assignment.
    if (log != log_) ticks_.clear();
    log_ = log;
    const QsoTable::Read r = table_.read(files, log);
    // What the read began with: a change during the read is seen at the next look.
    seen_ = r.file.exists ? r.file : now;
    read_ = true;
    error_ = r.ok ? std::string() : r.error;
    for (auto it = ticks_.begin(); it != ticks_.end();) {
        Tick& t = it->second;
        const QsoTable::Entry* e = table_.find(it->first);
        const bool same = e && table_.call(*e) == t.call && table_.when(*e) == t.when;
        if (!same || (t.sent && e->sent) || (t.received && e->received)) dropped_.push_back(it->first);
        if (same) {
            t.sent = t.sent && !e->sent;
            t.received = t.received && !e->received;
        } else {
            t.sent = t.received = false;
        }
        it = t.sent || t.received ? std::next(it) : ticks_.erase(it);
    }
    showAgain();
    return r.ok ? Follow::Read : Follow::Failed;
}

// Ticks are left alone, so a row the filter hides keeps its own.
void Worklist::setFilter(QsoFilter filter) {
    filter_ = std::move(filter);
    showAgain();
}

void Worklist::setOrder(QsoOrder order) {
    order_ = order;
    showAgain();
}

void Worklist::showAgain() { shown_ = table_.select(filter_, order_); }

// Sets all open fields of the rows, or clears them if every one was ticked already. With rows 1, 2
// and 3, where 2 holds a date and only 1 is ticked, the first call ticks 1 and 3 and the second
// clears both. Each returns 2, the number of open fields, whether or not their tick changed.
int Worklist::toggle(const std::vector<int>& rows, QsoColumn column) {
    const bool sent = column == QsoColumn::Sent;
    if (!sent && column != QsoColumn::Received) return 0;
    std::vector<const QsoTable::Entry*> open;
    bool allTicked = true;
    for (int row : rows) {
        if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) continue;
        const QsoTable::Entry& e = table_.entry(shown_[row]);
        if (sent ? e.sent : e.received) continue;  // the field holds a date already
        open.push_back(&e);
        const Tick* t = tickOf(e.line);
        if (!t || !(sent ? t->sent : t->received)) allTicked = false;
    }
    for (const QsoTable::Entry* e : open) {
        Tick& t = ticks_[e->line];
        // An empty call marks a tick just made by the lookup above; it takes the call and time by
        // which follow knows the QSO again.
        if (t.call.empty()) {
            t.call = table_.call(*e);
            t.when = table_.when(*e);
        }
        (sent ? t.sent : t.received) = !allTicked;
        // A line without any mark is not kept, so an entry in ticks_ means something is ticked.
        if (!t.sent && !t.received) ticks_.erase(e->line);
    }
    return static_cast<int>(open.size());
}

std::string Worklist::cellText(std::size_t row, QsoColumn column) const {
    const QsoTable::Entry& e = table_.entry(shown_.at(row));
    switch (column) {
        case QsoColumn::Call: return std::string(table_.call(e));
        case QsoColumn::Date: return gridDateText(table_.when(e));
        case QsoColumn::Time: return std::string(gridTimeText(table_.when(e)));
        case QsoColumn::Band: return e.band < 0 ? std::string() : std::string(BandTable::name(e.band));
        case QsoColumn::Khz: return std::string(table_.khz(e));
        case QsoColumn::Mode: return std::string(table_.mode(e));
        case QsoColumn::Line: return std::to_string(e.line);
        // The letter tells what the log holds; a tick not yet saved does not change it.
        case QsoColumn::Sent: return e.sent ? "Y" : "N";
        case QsoColumn::Received: return e.received ? "Y" : "N";
    }
    return {};
}

bool Worklist::open(std::size_t row, QsoColumn column) const {
    const QsoTable::Entry& e = table_.entry(shown_.at(row));
    if (column == QsoColumn::Sent) return !e.sent;
    if (column == QsoColumn::Received) return !e.received;
    return false;
}

bool Worklist::ticked(std::size_t row, QsoColumn column) const {
    const Tick* t = tickOf(table_.entry(shown_.at(row)).line);
    return t && (column == QsoColumn::Sent ? t->sent : column == QsoColumn::Received && t->received);
}

// Looks the line up with find, as the [] of a map would add an empty tick.
const Worklist::Tick* Worklist::tickOf(std::int32_t line) const {
    auto it = ticks_.find(line);
    return it == ticks_.end() ? nullptr : &it->second;
}

// Goes through the ticks and not the rows shown, so QSOs hidden by the filter are included. The
// index is the entry's distance from the first one, which needs the entries to lie in one array.
std::vector<std::uint32_t> Worklist::tickedIndexes() const {
    std::vector<std::uint32_t> indexes;
    for (const auto& [line, tick] : ticks_) {
        const QsoTable::Entry* e = table_.find(line);
        if (e) indexes.push_back(static_cast<std::uint32_t>(e - &table_.entry(0)));
    }
    return indexes;
}

}  // namespace pelmar
