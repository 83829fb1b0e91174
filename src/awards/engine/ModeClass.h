#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pelmar {

// The three mode classes that DXCC counts apart.
enum class ModeClass : std::uint8_t { Cw, Phone, Digital };
inline constexpr int kModeClasses = 3;

std::string_view modeClassName(ModeClass c);  // "CW", "Phone", "Digital"

// A line of the table that sorts the log's mode names into classes: a name, or with
// `family` every name that begins with it ("PSK" for PSK31 and PSK63).
struct ModeRule {
    std::string_view name;
    bool family;
    ModeClass modeClass;
};

// The table, as the README lists it.
std::span<const ModeRule> modeRules();

struct ModeOf {
    ModeClass modeClass = ModeClass::Digital;
    bool known = false;  // false: no line of the table names it, and it counts as digital
};

// The class of field 10 of a log line, compared in upper case without the blanks around it.
ModeOf classifyMode(std::string_view mode);

}  // namespace pelmar
