/*
 * Tallies a log in one pass and then answers questions from memory. count() splits each line into
 * fields, classes its mode and queues it in a batch; countQso then places the call through
 * resolveCall and adds the QSO to the sums of its entity, while QSOs without an entity end as
 * plain counters. The kept QSOs stand in line order, which find() and the line lists rely on.
 * Entity numbers index entities_ and mean something only with the CountryFile given to count(). A
 * new count() starts from an empty tally, so two logs do not add up.
 */
#include "awards/engine/AwardTally.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>

#include "awards/engine/CallResolver.h"
#include "awards/engine/TextIndex.h"
#include "core/LogLine.h"
#include "platform/LineReader.h"

namespace pelmar {

namespace {

// One for each distinct call, at the position callIndex holds for its text, so a repeated call is
// not resolved again.
struct CallSeen {
    CallEntity where;
    std::uint32_t qsos = 0;
};

// `qsos` rises only for QSOs that reach an entity, so it can stay 0 for a mode name that was read.
struct ModeSeen {
    ModeOf of;
    std::uint32_t qsos = 0;
};

// Fields 2, 6, 7 and 10 of a line in one pass; a field whose closing ";" is missing is
// empty, and without field 2 the line is no QSO.
struct QsoFields {
    std::string_view call, received, frequency, mode;
};

bool qsoFields(std::string_view line, QsoFields& f) {
    const char* p = line.data();
    const char* const end = p + line.size();
    const char* start = p;
    for (int n = 1; n <= 10; ++n) {
        const void* found = std::memchr(start, ';', static_cast<std::size_t>(end - start));
        // Running out of separators from field 3 on still makes a QSO, with the later fields left
        // as the caller set them: ";K1ABC;" stops at n = 3 and returns true with just the call.
        if (!found) return n > 2;
        const char* sep = static_cast<const char*>(found);
        const std::string_view field(start, static_cast<std::size_t>(sep - start));
        switch (n) {
            case 2: f.call = field; break;
            case 6: f.received = field; break;
            case 7: f.frequency = field; break;
            case 10: f.mode = field; break;
            default: break;
        }
        start = sep + 1;
    }
    return true;
}

// Turns the band's name into its place in BandTable, which indexes the per-band arrays. -1 means
// no band, so callers must test for it before indexing.
int bandIndex(std::string_view khz) {
    const std::string_view name = BandTable::bandOf(khz);
    if (name.empty()) return -1;
    for (int i = 0; i < BandTable::kCount; ++i) {
        if (BandTable::name(i) == name) return i;
    }
    return -1;
}

// The texts of `index` whose entry in `seen` is unplaced, in byte order.
template <class Seen, class Unplaced>
std::vector<AwardTally::Unplaced> sortedUnplaced(const TextIndex& index, const std::vector<Seen>& seen,
                                                 Unplaced unplaced) {
    std::vector<AwardTally::Unplaced> list;
    index.forEach([&](std::string_view text, std::uint32_t i) {
        // A text's index value is its position in `seen`. That holds because count() inserts with
        // the vector's size and appends at once when the text is new.
        if (unplaced(seen[i])) list.push_back({std::string(text), seen[i].qsos});
    });
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.text < b.text; });
    return list;
}

}  // namespace

AwardTally::Read AwardTally::count(Files& files, const std::filesystem::path& path, const CountryFile& countries) {
    *this = AwardTally();
    Read r;
    auto input = files.openRead(path, &r.error);
    if (!input) return r;
    r.file = input->status();
    // All slots exist up front, as countQso indexes by entity number without a check. An entity
    // not worked stays at zero and adds nothing to totals().
    entities_.resize(countries.entityCount());

    // Each distinct call and mode name once, with what it gave.
    TextIndex callIndex, modeIndex;
    std::vector<CallSeen> calls;
    std::vector<ModeSeen> modes;
    qsos_.reserve(static_cast<std::size_t>(r.file.size / 100) + 16);  // QSO lines are some 90 bytes
    // A log's calls are many and in no order: their look-ups wait for memory. Lines go in
    // batches whose call slots are asked for first, so that the waits overlap.
    struct Pending {
        std::int32_t line;
        std::uint64_t hash;
        std::uint32_t at;  // the call's bytes in `callBytes`
        std::uint32_t length;
        std::uint32_t mode;  // in `modes`
        std::int8_t band;
        bool received;
    };
    constexpr std::size_t kBatch = 32;
    std::array<Pending, kBatch> batch;
    std::size_t pending = 0;
    // Pending holds offsets into this string, not pointers, because an append may move its buffer.
    std::string callBytes;
    auto countQso = [&](const Pending& p) {
        const std::string_view text(callBytes.data() + p.at, p.length);
        // The size offered is the position a new call takes, so its entry must be appended before
        // the next insert.
        const auto [c, newCall] = callIndex.insert(text, p.hash, static_cast<std::uint32_t>(calls.size()));
        if (newCall) calls.push_back({resolveCall(countries, text)});
        // Taken after the push_back, which may move the elements.
        CallSeen& call = calls[c];
        ++call.qsos;
        // Mobile and unknown calls leave before the mode and entity sums, so their lines are not
        // in qsos_ and find() gives null for them.
        if (call.where.place == CallPlace::Mobile) {
            ++mobileQsos_;
            return;
        }
        if (call.where.place == CallPlace::Unknown) {
            ++unknownQsos_;
            return;
        }
        ModeSeen& mode = modes[p.mode];
        ++mode.qsos;

        Qso q;
        q.line = p.line;
        q.entity = call.where.entity;
        q.band = p.band;
        q.modeClass = mode.of.modeClass;
        q.received = p.received;
        // Batches are worked off in the order read, so line numbers rise strictly here, as the
        // binary search in find() needs.
        qsos_.push_back(q);

        EntityCount& e = entities_[q.entity];
        const auto mc = static_cast<std::size_t>(q.modeClass);
        ++e.qsos;
        ++e.modeQsos[mc];
        if (q.received) {
            ++e.confirmed;
            ++e.modeConfirmed[mc];
        }
        // The entity and mode sums already include this QSO, so band sums can fall short of them:
        // 5 QSOs with 2 out of band leave 3 in bandQsos.
        if (q.band < 0) {
            ++outOfBandQsos_;
        } else {
            ++e.bandQsos[static_cast<std::size_t>(q.band)];
            if (q.received) ++e.bandConfirmed[static_cast<std::size_t>(q.band)];
        }
    };
    // The slots and the bytes are reset together, since the offsets of the next batch start again
    // at 0.
    auto countBatch = [&] {
        for (std::size_t i = 0; i < pending; ++i) countQso(batch[i]);
        pending = 0;
        callBytes.clear();
    };

    LineReader reader(*input);
    std::string_view line;
    std::int64_t number = 0;
    QsoFields f;
    while (reader.next(line)) {
        ++number;
        // Pending and Qso keep the line in 32 bits; the cast below relies on this bound.
        if (number > std::numeric_limits<std::int32_t>::max()) break;
        // qsoFields does not touch a field it fails to reach; without the reset a short line would
        // take over values from the line before.
        f = {};
        if (!qsoFields(line, f) || f.call.empty()) continue;
        // The line's bytes go with the next read: what the batch needs is kept apart.
        const auto [m, newMode] = modeIndex.insert(f.mode, static_cast<std::uint32_t>(modes.size()));
        if (newMode) modes.push_back({classifyMode(f.mode)});
        // A full batch is counted at once, so at most 31 wait here and the index stays inside the
        // array.
        Pending& p = batch[pending++];
        p.line = static_cast<std::int32_t>(number);
        p.hash = TextIndex::hashOf(f.call);
        p.at = static_cast<std::uint32_t>(callBytes.size());
        p.length = static_cast<std::uint32_t>(f.call.size());
        p.mode = m;
        p.band = static_cast<std::int8_t>(bandIndex(khzText(f.frequency)));
        p.received = !f.received.empty();
        callBytes.append(f.call);
        callIndex.prefetch(p.hash);
        if (pending == kBatch) countBatch();
    }
    // Up to 31 lines may not have filled a batch; the lists below need them counted.
    countBatch();
    if (reader.failed()) {
        // A read that breaks off leaves the sums of part of a log, which are thrown away so that
        // they cannot pass for the whole.
        const std::string reason = reader.error();
        *this = AwardTally();
        r.error = reason;
        return r;
    }
    distinctCalls_ = calls.size();
    unknownCalls_ =
        sortedUnplaced(callIndex, calls, [](const CallSeen& s) { return s.where.place == CallPlace::Unknown; });
    // A mode name only of lines that count for no entity is no mode of the count.
    unknownModes_ = sortedUnplaced(modeIndex, modes, [](const ModeSeen& s) { return !s.of.known && s.qsos > 0; });
    r.ok = true;
    r.lines = number;
    return r;
}

AwardTally::Totals AwardTally::totals() const {
    Totals t;
    for (const EntityCount& e : entities_) {
        // A comparison adds 0 or 1, so an entity with 40 QSOs is still one entity worked.
        t.worked += e.qsos > 0;
        t.confirmed += e.confirmed > 0;
        for (int b = 0; b < kBands; ++b) {
            t.bandWorked[b] += e.bandQsos[b] > 0;
            t.bandConfirmed[b] += e.bandConfirmed[b] > 0;
        }
        for (int m = 0; m < kModeClasses; ++m) {
            t.modeWorked[m] += e.modeQsos[m] > 0;
            t.modeConfirmed[m] += e.modeConfirmed[m] > 0;
        }
    }
    return t;
}

const AwardTally::Qso* AwardTally::find(std::int32_t line) const {
    // lower_bound gives the first QSO at or after the line, so the line is compared again: with
    // QSOs on 3 and 7, a search for 5 lands on 7 and returns null.
    auto it =
        std::lower_bound(qsos_.begin(), qsos_.end(), line, [](const Qso& q, std::int32_t l) { return q.line < l; });
    return it != qsos_.end() && it->line == line ? &*it : nullptr;
}

std::vector<std::int32_t> AwardTally::unconfirmedEntityLines() const {
    std::vector<std::int32_t> lines;
    for (const Qso& q : qsos_) {
        // One received card on any QSO of the entity takes all its lines off this list.
        if (entities_[q.entity].confirmed == 0) lines.push_back(q.line);
    }
    return lines;
}

std::vector<std::int32_t> AwardTally::unconfirmedBandLines(int band) const {
    std::vector<std::int32_t> lines;
    for (const Qso& q : qsos_) {
        // A received card on a band makes bandConfirmed at least 1, so testing `received` only
        // saves the look-up. A negative `band` asks for all bands, yet QSOs in no band stay out.
        if (q.band < 0 || q.received || (band >= 0 && q.band != band)) continue;
        if (entities_[q.entity].bandConfirmed[static_cast<std::size_t>(q.band)] == 0) lines.push_back(q.line);
    }
    return lines;
}

std::vector<AwardTally::FirstConfirmation> AwardTally::firstConfirmations(std::span<const std::int32_t> lines) const {
    std::vector<std::int32_t> sorted(lines.begin(), lines.end());
    std::sort(sorted.begin(), sorted.end());
    // A line given twice must count once, or perEntity could exceed the entity's own count and the
    // equality tests below would miss.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // How many of the given lines confirm each entity, and each entity on each band.
    std::map<std::uint16_t, std::uint32_t> perEntity;
    std::map<std::pair<std::uint16_t, int>, std::uint32_t> perBand;
    std::vector<const Qso*> cards;
    for (std::int32_t line : sorted) {
        const Qso* q = find(line);
        if (!q || !q->received) continue;
        cards.push_back(q);
        ++perEntity[q->entity];
        if (q->band >= 0) ++perBand[{q->entity, q->band}];
    }
    std::vector<FirstConfirmation> found;
    std::map<std::uint16_t, bool> entityTold;
    std::map<std::pair<std::uint16_t, int>, bool> bandTold;
    for (const Qso* q : cards) {
        const EntityCount& e = entities_[q->entity];
        if (e.confirmed == perEntity[q->entity]) {
            if (!entityTold[q->entity]) found.push_back({q->line, q->entity, q->band, true});
            entityTold[q->entity] = true;
            // A new entity is told once, and its bands are not told besides.
            continue;
        }
        if (q->band < 0) continue;
        const std::pair<std::uint16_t, int> slot{q->entity, q->band};
        // The same test for one band. If an entity has 3 cards and the 2 on this band are given, 2
        // is not 3 above but equals 2 here, so the first of the two lines is listed.
        if (e.bandConfirmed[static_cast<std::size_t>(q->band)] == perBand[slot] && !bandTold[slot]) {
            found.push_back({q->line, q->entity, q->band, false});
            bandTold[slot] = true;
        }
    }
    return found;
}

}  // namespace pelmar
