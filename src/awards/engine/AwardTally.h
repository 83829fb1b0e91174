#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "awards/engine/CountryFile.h"
#include "awards/engine/ModeClass.h"
#include "core/BandTable.h"
#include "platform/Files.h"

namespace pelmar {

// What the cards of a log add up to for DXCC: its QSOs by entity, band and mode class, and
// which of them a received card confirms (field 6 holds something). A QSO is a line with a
// call in field 2; its band comes from field 7 through the band table, its mode class from
// field 10. Each distinct call is resolved once.
class AwardTally {
public:
    static constexpr int kBands = BandTable::kCount;

    // The QSOs of one entity, and the confirmed ones among them.
    struct EntityCount {
        std::uint32_t qsos = 0;
        std::uint32_t confirmed = 0;
        std::array<std::uint32_t, kBands> bandQsos{};
        std::array<std::uint32_t, kBands> bandConfirmed{};
        std::array<std::uint32_t, kModeClasses> modeQsos{};
        std::array<std::uint32_t, kModeClasses> modeConfirmed{};
    };

    // Entities worked and confirmed: overall, on each band, in each mode class.
    struct Totals {
        int worked = 0;
        int confirmed = 0;
        std::array<int, kBands> bandWorked{};
        std::array<int, kBands> bandConfirmed{};
        std::array<int, kModeClasses> modeWorked{};
        std::array<int, kModeClasses> modeConfirmed{};
    };

    // A QSO that counts for an entity.
    struct Qso {
        std::int32_t line = 0;  // from 1
        std::uint16_t entity = 0;
        std::int8_t band = -1;  // BandTable index; -1: the frequency lies in no band
        ModeClass modeClass = ModeClass::Digital;
        bool received = false;
    };

    // A call or mode name that Pelmar could not place, and how many QSOs carry it.
    struct Unplaced {
        std::string text;
        std::uint32_t qsos = 0;
    };

    // A received card that confirms an entity, or an entity on a band, for the first time.
    struct FirstConfirmation {
        std::int32_t line = 0;
        std::uint16_t entity = 0;
        std::int8_t band = -1;
        bool newEntity = false;  // false: the entity was confirmed before, not on this band
    };

    struct Read {
        bool ok = false;    // false: see error; the tally then holds nothing
        std::string error;  // the system's reason
        FileStatus file;    // the log as it was when the read began
        std::int64_t lines = 0;
    };

    // Counts every QSO of the log at `path` by the entities of `countries`.
    Read count(Files& files, const std::filesystem::path& path, const CountryFile& countries);

    std::size_t entityCount() const { return entities_.size(); }
    const EntityCount& entity(std::size_t i) const { return entities_[i]; }
    Totals totals() const;

    const std::vector<Qso>& qsos() const { return qsos_; }  // in line order
    const Qso* find(std::int32_t line) const;

    std::uint64_t unknownQsos() const { return unknownQsos_; }
    std::uint64_t mobileQsos() const { return mobileQsos_; }        // /MM and /AM: no entity
    std::uint64_t outOfBandQsos() const { return outOfBandQsos_; }  // of an entity, in no band
    std::size_t distinctCalls() const { return distinctCalls_; }
    // The calls no entity was found for, in byte order.
    const std::vector<Unplaced>& unknownCalls() const { return unknownCalls_; }
    // The mode names the mode table does not hold, counted as digital, in byte order.
    const std::vector<Unplaced>& unknownModes() const { return unknownModes_; }

    // The lines of the QSOs worth a card, in line order: every QSO of the entities that no
    // card confirms yet; or the QSOs without a card on a band (every band: -1) of the
    // entities that no card confirms on that band.
    std::vector<std::int32_t> unconfirmedEntityLines() const;
    std::vector<std::int32_t> unconfirmedBandLines(int band) const;
    // Of the QSOs on these lines that hold a received card, those without which their
    // entity, or their entity on their band, would have no confirmation: one for each
    // entity or entity and band, at the first of its lines. In line order.
    std::vector<FirstConfirmation> firstConfirmations(std::span<const std::int32_t> lines) const;

private:
    std::vector<EntityCount> entities_;
    std::vector<Qso> qsos_;
    std::uint64_t unknownQsos_ = 0;
    std::uint64_t mobileQsos_ = 0;
    std::uint64_t outOfBandQsos_ = 0;
    std::size_t distinctCalls_ = 0;
    std::vector<Unplaced> unknownCalls_;
    std::vector<Unplaced> unknownModes_;
};

}  // namespace pelmar
