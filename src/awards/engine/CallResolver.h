#pragma once

#include <cstdint>
#include <string_view>

#include "awards/engine/CountryFile.h"

namespace pelmar {

// Where a call is: in an entity, on a ship or aircraft (/MM, /AM: no entity), or unknown.
enum class CallPlace : std::uint8_t { Entity, Mobile, Unknown };

struct CallEntity {
    CallPlace place = CallPlace::Unknown;
    std::uint16_t entity = CountryFile::kMostEntities;  // with Entity

    bool operator==(const CallEntity&) const = default;
};

// The entity of a call as the country files mean it: a whole call listed with "=" first,
// else the longest listed prefix. Of a call with "/", a prefix before or after it names the
// place ("DL/OE1GPV", "OE1GPV/DL", "K1ABC/KH6"; of two parts the shorter); a single digit
// after it takes the place of the call's digit ("K1ABC/7" as K7ABC); /P, /M, /A, /QRP,
// /QRPP and /LH change nothing; /MM and /AM have no entity. Letters are compared in upper
// case. A call that fits none of these forms, or no prefix of the file, is Unknown: never
// guessed.
CallEntity resolveCall(const CountryFile& file, std::string_view call);

}  // namespace pelmar
