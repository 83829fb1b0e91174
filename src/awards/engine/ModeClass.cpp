/*
 * Sorts the mode name of a log line into one of three classes by a linear walk through a fixed
 * table. classifyMode trims the name, upper-cases a copy of it and takes the first rule that fits,
 * either whole or as the start of the name. modeRules hands out the same table, so a listing made
 * from it agrees with the sorting.
 */
#include "awards/engine/ModeClass.h"

#include <array>
#include <string>

#include "core/Ascii.h"

namespace pelmar {

namespace {

using enum ModeClass;

// Digital voice counts as phone; every other machine-read mode as digital.
constexpr std::array<ModeRule, 38> kRules = {{
    {"CW", false, Cw},          {"SSB", false, Phone},        {"USB", false, Phone},
    {"LSB", false, Phone},      {"AM", false, Phone},         {"FM", false, Phone},
    {"PHONE", false, Phone},    {"DV", false, Phone},         {"DIGITALVOICE", false, Phone},
    {"DSTAR", false, Phone},    {"C4FM", false, Phone},       {"DMR", false, Phone},
    {"FREEDV", false, Phone},   {"RTTY", true, Digital},      {"PSK", true, Digital},
    {"BPSK", true, Digital},    {"QPSK", true, Digital},      {"FT", true, Digital},
    {"JT", true, Digital},      {"JS8", false, Digital},      {"Q65", false, Digital},
    {"MSK144", false, Digital}, {"FSK", true, Digital},       {"MFSK", true, Digital},
    {"OLIVIA", true, Digital},  {"CONTESTIA", true, Digital}, {"DOMINO", true, Digital},
    {"THOR", true, Digital},    {"THROB", true, Digital},     {"MT63", false, Digital},
    {"HELL", true, Digital},    {"FELDHELL", false, Digital}, {"PACKET", false, Digital},
    {"PACTOR", true, Digital},  {"AMTOR", false, Digital},    {"SSTV", false, Digital},
    {"FAX", false, Digital},    {"WINMOR", false, Digital},
}};

}  // namespace

std::string_view modeClassName(ModeClass c) {
    switch (c) {
        case Cw: return "CW";
        case Phone: return "Phone";
        case Digital: return "Digital";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::span<const ModeRule> modeRules() { return kRules; }

ModeOf classifyMode(std::string_view mode) {
    while (!mode.empty() && (mode.front() == ' ' || mode.front() == '\t')) mode.remove_prefix(1);
    while (!mode.empty() && (mode.back() == ' ' || mode.back() == '\t')) mode.remove_suffix(1);
    std::string upper(mode);
    for (char& c : upper) c = asciiUpper(c);
    const std::string_view name(upper);
    for (const ModeRule& r : kRules) {
        // "PSK31" begins with the family "PSK" and is digital; "MFSK16" does not begin with "FSK"
        // and needs its own rule; "JS8CALL" fits nothing, as "JS8" must match whole.
        if (r.family ? name.starts_with(r.name) : name == r.name) return {r.modeClass, true};
    }
    // An empty name ends here too: digital, and not known.
    return {};
}

}  // namespace pelmar
