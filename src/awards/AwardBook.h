#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "awards/engine/AwardTally.h"
#include "awards/engine/CountrySources.h"
#include "platform/Files.h"

namespace pelmar {

// Which entities the award window lists.
enum class AwardShow {
    Worked,              // every entity worked
    NotConfirmed,        // worked, and no card confirms it
    NotConfirmedOnBand,  // worked on the band (any band: -1), and no card confirms it there
};

struct AwardView {
    AwardShow show = AwardShow::Worked;
    int band = -1;          // a BandTable index, for NotConfirmedOnBand
    bool byPrefix = false;  // sorted by main prefix, else by name

    bool operator==(const AwardView&) const = default;
};

// The award window's model: the country file in use, what the current log adds up to, and
// the entities and bands that the last save's cards confirmed for the first time. It reads
// the country file and counts the log only when they changed. It knows files, not windows.
class AwardBook {
public:
    // A received card that confirms an entity, or an entity on a band, for the first time.
    struct NewOne {
        std::int32_t line = 0;
        std::string call;
        std::uint16_t entity = 0;
        int band = -1;
        bool newEntity = false;
    };

    // Where the package puts the country files, after the log's and the program's folder;
    // empty: nowhere.
    const std::filesystem::path& packagedFolder() const { return packagedFolder_; }
    void setPackagedFolder(std::filesystem::path folder) { packagedFolder_ = std::move(folder); }

    // Reads the country file of the first of `sources` that exists and reads as one, when
    // none was read yet or one of the sources up to the one in use changed. True when it read.
    bool followCountries(Files& files, const std::vector<CountrySource>& sources);
    // Counts the log at `log` when it is not the one counted, it changed since, or the
    // country file changed. True when it counted; see logError() for a log that could not
    // be read. Nothing is counted without a country file. The new ones whose card the log no
    // longer holds are dropped.
    bool followLog(Files& files, const std::filesystem::path& log);

    const CountryFileLoad& countries() const { return load_; }
    const std::vector<CountrySource>& sources() const { return sources_; }
    bool counted() const { return counted_; }
    const AwardTally& tally() const { return tally_; }
    const std::string& logError() const { return logError_; }
    const std::filesystem::path& log() const { return log_; }

    // After a save that stamped cards into field 6 of these lines (line, call): counts the
    // log again and keeps the new ones among them, which replace those of the save before.
    const std::vector<NewOne>& noteCards(Files& files, const std::filesystem::path& log,
                                         std::span<const std::pair<std::int32_t, std::string>> cards);
    const std::vector<NewOne>& newOnes() const { return newOnes_; }
    // How many saves noteCards has seen, so that a window shows new ones once.
    std::uint64_t savesNoted() const { return savesNoted_; }

    // The entities listed, as indexes of the country file, in the order asked for.
    std::vector<std::uint16_t> rows(const AwardView& view) const;
    // The QSOs worth a card among those of the entities listed: with a band, the QSOs on
    // that band (on every band, -1) of the entities that no card confirms there; else every
    // QSO of the entities that no card confirms. In line order.
    std::vector<std::int32_t> chaseLines(const AwardView& view) const;
    // Every QSO of one entity, in line order.
    std::vector<std::int32_t> entityLines(std::uint16_t entity) const;

private:
    std::filesystem::path packagedFolder_ = packagedCountryFolder();
    std::vector<CountrySource> sources_;
    std::vector<FileStatus> seen_;  // of each source up to the one in use
    bool loaded_ = false;
    CountryFileLoad load_;
    bool counted_ = false;
    std::filesystem::path log_;
    FileStatus logSeen_;
    std::string logError_;
    AwardTally tally_;
    std::vector<NewOne> newOnes_;
    std::uint64_t savesNoted_ = 0;
};

}  // namespace pelmar
