/*
 * Keeps a country file, the count of one log against it and the last save's first confirmations in
 * step with the disk, comparing file statuses before reading again. followCountries has to find a
 * country file first, since followLog and noteCards count nothing without one. When it reads
 * afresh it empties the tally, so the next followLog counts again. The lists of rows and lines are
 * worked out from the tally at each call.
 */
#include "awards/AwardBook.h"

#include <algorithm>

#include "core/Ascii.h"

namespace pelmar {

namespace {

// Device and file identity are compared too, so another file put in its place shows even with the
// same size and time.
bool unchanged(const FileStatus& a, const FileStatus& b) {
    return a.exists == b.exists && a.size == b.size && a.modifiedNs == b.modifiedNs && a.device == b.device &&
           a.file == b.file;
}

std::vector<FileStatus> statusOf(Files& files, const std::vector<CountrySource>& sources, std::size_t count) {
    std::vector<FileStatus> status;
    for (std::size_t i = 0; i < count && i < sources.size(); ++i) status.push_back(files.status(sources[i].path));
    return status;
}

// Only the paths and their order count; a difference in another member of a source causes no new
// read.
bool sameSources(const std::vector<CountrySource>& a, const std::vector<CountrySource>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CountrySource& x, const CountrySource& y) { return x.path == y.path; });
}

// Compares as unsigned char, so bytes above 127 sort after ASCII whether or not char is signed.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(asciiUpper(x)) < static_cast<unsigned char>(asciiUpper(y));
    });
}

}  // namespace

bool AwardBook::followCountries(Files& files, const std::vector<CountrySource>& sources) {
    if (loaded_ && sameSources(sources, sources_)) {
        const std::vector<FileStatus> now = statusOf(files, sources, seen_.size());
        if (std::equal(seen_.begin(), seen_.end(), now.begin(), now.end(), unchanged)) return false;
    }
    sources_ = sources;
    load_ = loadCountryFile(files, sources_);
    loaded_ = true;
    // A file dropped before the one in use, or that one changed, is read at the next look.
    std::size_t watched = sources_.size();
    // With the second of three sources in use, watched becomes 2 and the third is not looked at.
    // With none found the loop is skipped and all three stay watched, so one that appears later is
    // noticed.
    for (std::size_t i = 0; load_.found && i < sources_.size(); ++i) {
        if (sources_[i].path == load_.source.path) watched = i + 1;
    }
    seen_ = statusOf(files, sources_, watched);
    // Entity numbers in the tally are indexes into the country file just replaced, so the old
    // count cannot be kept.
    counted_ = false;
    tally_ = AwardTally();
    return true;
}

bool AwardBook::followLog(Files& files, const std::filesystem::path& log) {
    if (!load_.found) return false;
    const FileStatus now = files.status(log);
    if (counted_ && log == log_ && unchanged(now, logSeen_)) return false;
    log_ = log;
    const AwardTally::Read r = tally_.count(files, log, load_.countries);
    // What the count began with: a change during the count is seen at the next look.
    logSeen_ = r.file.exists ? r.file : now;
    logError_ = r.ok ? std::string() : r.error;
    // Set after a failed read too: the log is tried again once its status or path changes, not at
    // every look.
    counted_ = true;
    // A new one whose card is no longer in the log (the save was undone) is no news.
    std::erase_if(newOnes_, [&](const NewOne& n) {
        const AwardTally::Qso* q = tally_.find(n.line);
        return !q || !q->received || q->entity != n.entity;
    });
    return true;
}

const std::vector<AwardBook::NewOne>& AwardBook::noteCards(
    Files& files, const std::filesystem::path& log, std::span<const std::pair<std::int32_t, std::string>> cards) {
    ++savesNoted_;
    newOnes_.clear();
    if (!load_.found || cards.empty()) return newOnes_;
    // Forces followLog past its status check, so the log is counted even if it looks unchanged.
    counted_ = false;
    followLog(files, log);
    std::vector<std::int32_t> lines;
    for (const auto& card : cards) lines.push_back(card.first);
    for (const AwardTally::FirstConfirmation& f : tally_.firstConfirmations(lines)) {
        NewOne one{f.line, {}, f.entity, f.band, f.newEntity};
        for (const auto& card : cards) {
            if (card.first == f.line) one.call = card.second;
        }
        newOnes_.push_back(std::move(one));
    }
    return newOnes_;
}

std::vector<std::uint16_t> AwardBook::rows(const AwardView& view) const {
    std::vector<std::uint16_t> rows;
    for (std::size_t i = 0; i < tally_.entityCount(); ++i) {
        const AwardTally::EntityCount& e = tally_.entity(i);
        bool listed = e.qsos > 0;
        if (view.show == AwardShow::NotConfirmed) listed = listed && e.confirmed == 0;
        if (view.show == AwardShow::NotConfirmedOnBand) {
            listed = false;
            // An entity worked on bands 3 and 5 with a card only for 3 is listed for band 5 and
            // for -1, but not for 3.
            for (int b = 0; b < AwardTally::kBands; ++b) {
                if ((view.band < 0 || view.band == b) && e.bandQsos[b] > 0 && e.bandConfirmed[b] == 0) listed = true;
            }
        }
        if (listed) rows.push_back(static_cast<std::uint16_t>(i));
    }
    const CountryFile& c = load_.countries;
    // Stable, so entities that compare equal stay in country file order.
    std::stable_sort(rows.begin(), rows.end(), [&](std::uint16_t a, std::uint16_t b) {
        const CountryFile::Entity &x = c.entity(a), &y = c.entity(b);
        return view.byPrefix ? lessIgnoringCase(x.prefix, y.prefix) : lessIgnoringCase(x.name, y.name);
    });
    return rows;
}

// Worked gives the same lines as NotConfirmed, because a confirmed entity has none to chase.
std::vector<std::int32_t> AwardBook::chaseLines(const AwardView& view) const {
    if (view.show == AwardShow::NotConfirmedOnBand) return tally_.unconfirmedBandLines(view.band);
    return tally_.unconfirmedEntityLines();
}

std::vector<std::int32_t> AwardBook::entityLines(std::uint16_t entity) const {
    std::vector<std::int32_t> lines;
    for (const AwardTally::Qso& q : tally_.qsos()) {
        if (q.entity == entity) lines.push_back(q.line);
    }
    return lines;
}

}  // namespace pelmar
