#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "awards/engine/TextIndex.h"

// The country files that radio amateurs keep up to date (the "big" cty.csv and cty.dat of
// country-files.com): each entity with its prefixes and the calls that belong to it
// exactly. Both formats hold the same rows; cty.csv also gives each row's DXCC number.
//
// cty.csv, one row a line:  prefix,name,dxcc,continent,cq,itu,lat,lon,utc,aliases;
// cty.dat, one row:         name:cq:itu:continent:lat:lon:utc:prefix:
//                               alias,alias,...,alias;   (over as many lines as it needs)
// An alias is a prefix, or "=" and a whole call, perhaps followed by overrides of the
// zones, place or continent in (), [], <>, {} or ~~, which Pelmar does not need. A row
// whose prefix begins with "*" is an area that only other awards count (Sicily, Shetland);
// for DXCC it belongs to its entity.

namespace pelmar {

enum class CountryFormat { Csv, Dat };

// Where a country file does not read as its format says: the line (from 1) and what.
struct CountryFileFault {
    std::int64_t line = 0;
    std::string what;
};

class CountryFile {
public:
    // A DXCC entity: the rows of award-only areas are folded into their entity's.
    struct Entity {
        std::string name;    // "Fiji"
        std::string prefix;  // its main prefix, "3D2"
        int dxcc = 0;        // the DXCC number; 0 where the file gives none (cty.dat)
    };

    static constexpr std::uint16_t kMostEntities = 0xFFFF;

    // Reads a whole file. False with *fault (and an empty CountryFile) when a line does not
    // read as the format says or the file holds no entity.
    bool parse(std::string_view text, CountryFormat format, CountryFileFault* fault);

    std::size_t entityCount() const { return entities_.size(); }
    const Entity& entity(std::size_t i) const { return entities_[i]; }
    // How many rows the file has, award-only areas included.
    std::size_t rowCount() const { return rows_; }
    // The release, as the files name it among their calls ("=VER20230502"): its eight
    // digits, or empty when the file has no such call.
    const std::string& version() const { return version_; }

    // The entity that lists this whole call with "=".
    std::optional<std::uint16_t> exactCall(std::string_view call) const;
    // The entity of the longest prefix that begins the text.
    std::optional<std::uint16_t> longestPrefix(std::string_view text) const;

private:
    std::vector<Entity> entities_;
    std::size_t rows_ = 0;
    std::string version_;
    TextIndex exact_;     // a whole call: its entity
    TextIndex prefixes_;  // a prefix: its entity
    std::size_t longestPrefixLength_ = 0;
    // For each first byte, a bit for each length (up to 63) that some prefix beginning with
    // it has: the lengths a look-up tries.
    std::array<std::uint64_t, 256> prefixLengths_{};
};

}  // namespace pelmar
