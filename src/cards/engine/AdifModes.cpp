/*
 * Translates the mode name of a log into ADIF's pair of mode and submode. Two constant tables hold
 * the knowledge: the plain modes, which stand for themselves, and the names that lead to a mode
 * with or without a submode. On first use byName merges both into one hash map, and AdifMode::of
 * normalizes the log's name and looks it up there. Only whole names match, so a name missing from
 * both tables gives no result rather than a guess.
 */
#include "cards/engine/AdifModes.h"

#include <string>
#include <unordered_map>

namespace pelmar {

namespace {

// ADIF 3.1's modes that an export may write (those for import only left out).
constexpr std::string_view kModes[] = {
    "AM",   "ARDOP", "ATV",    "CHIP",   "CLO",   "CONTESTI", "CW",    "DIGITALVOICE", "DOMINO",
    "FAX",  "FM",    "FSK441", "FT8",    "HELL",  "ISCAT",    "JT4",   "JT6M",         "JT9",
    "JT44", "JT65",  "MFSK",   "MSK144", "MT63",  "OLIVIA",   "OPERA", "PAC",          "PAX",
    "PKT",  "PSK",   "PSK2K",  "Q15",    "QRA64", "ROS",      "RTTY",  "RTTYM",        "SSB",
    "SSTV", "T10",   "THOR",   "THRB",   "TOR",   "V4",       "VOI",   "WINMOR",       "WSPR",
};

// One accepted name and the pair it stands for. Several names may lead to the same pair: "PSK31"
// and "BPSK31" both give PSK with PSK31, and "THROBX" and "THRBX" both give THRB with THRBX. An
// empty second part means that the mode is written without a submode, as for "FELDHELL", which
// gives plain HELL. The first part should be one of kModes, but nothing checks this, so a new row
// has to be compared by hand.
struct Entry {
    // AdifMode::of upper-cases only the log's name, so a row with a small letter here would never
    // be found.
    std::string_view name;  // as matched, in upper case
    AdifMode adif;
};

// ADIF's submodes with their modes, and the names loggers write for a mode or submode.
constexpr Entry kNames[] = {
    {"USB", {"SSB", "USB"}},
    {"LSB", {"SSB", "LSB"}},
    {"PCW", {"CW", "PCW"}},
    {"ASCI", {"RTTY", "ASCI"}},
    {"FSK31", {"PSK", "FSK31"}},
    {"PSK10", {"PSK", "PSK10"}},
    {"PSK31", {"PSK", "PSK31"}},
    {"PSK63", {"PSK", "PSK63"}},
    {"PSK63F", {"PSK", "PSK63F"}},
    {"PSK125", {"PSK", "PSK125"}},
    {"PSK250", {"PSK", "PSK250"}},
    {"PSK500", {"PSK", "PSK500"}},
    {"PSK1000", {"PSK", "PSK1000"}},
    {"PSKAM10", {"PSK", "PSKAM10"}},
    {"PSKAM31", {"PSK", "PSKAM31"}},
    {"PSKAM50", {"PSK", "PSKAM50"}},
    {"PSKFEC31", {"PSK", "PSKFEC31"}},
    {"QPSK31", {"PSK", "QPSK31"}},
    {"QPSK63", {"PSK", "QPSK63"}},
    {"QPSK125", {"PSK", "QPSK125"}},
    {"QPSK250", {"PSK", "QPSK250"}},
    {"QPSK500", {"PSK", "QPSK500"}},
    {"SIM31", {"PSK", "SIM31"}},
    {"8PSK125", {"PSK", "8PSK125"}},
    {"8PSK125F", {"PSK", "8PSK125F"}},
    {"8PSK250", {"PSK", "8PSK250"}},
    {"8PSK250F", {"PSK", "8PSK250F"}},
    {"8PSK500", {"PSK", "8PSK500"}},
    {"8PSK500F", {"PSK", "8PSK500F"}},
    {"8PSK1000", {"PSK", "8PSK1000"}},
    {"8PSK1000F", {"PSK", "8PSK1000F"}},
    {"BPSK", {"PSK", ""}},
    {"QPSK", {"PSK", ""}},
    {"BPSK31", {"PSK", "PSK31"}},
    {"BPSK63", {"PSK", "PSK63"}},
    {"BPSK125", {"PSK", "PSK125"}},
    {"BPSK250", {"PSK", "PSK250"}},
    {"BPSK500", {"PSK", "PSK500"}},
    {"BPSK1000", {"PSK", "PSK1000"}},
    {"FSQCALL", {"MFSK", "FSQCALL"}},
    {"FST4", {"MFSK", "FST4"}},
    {"FST4W", {"MFSK", "FST4W"}},
    {"FT4", {"MFSK", "FT4"}},
    {"JS8", {"MFSK", "JS8"}},
    {"JTMS", {"MFSK", "JTMS"}},
    {"MFSK4", {"MFSK", "MFSK4"}},
    {"MFSK8", {"MFSK", "MFSK8"}},
    {"MFSK11", {"MFSK", "MFSK11"}},
    {"MFSK16", {"MFSK", "MFSK16"}},
    {"MFSK22", {"MFSK", "MFSK22"}},
    {"MFSK31", {"MFSK", "MFSK31"}},
    {"MFSK32", {"MFSK", "MFSK32"}},
    {"MFSK64", {"MFSK", "MFSK64"}},
    {"MFSK64L", {"MFSK", "MFSK64L"}},
    {"MFSK128", {"MFSK", "MFSK128"}},
    {"MFSK128L", {"MFSK", "MFSK128L"}},
    {"Q65", {"MFSK", "Q65"}},
    {"FMHELL", {"HELL", "FMHELL"}},
    {"FSKHELL", {"HELL", "FSKHELL"}},
    {"FSKH105", {"HELL", "FSKH105"}},
    {"FSKH245", {"HELL", "FSKH245"}},
    {"HELL80", {"HELL", "HELL80"}},
    {"HELLX5", {"HELL", "HELLX5"}},
    {"HELLX9", {"HELL", "HELLX9"}},
    {"HFSK", {"HELL", "HFSK"}},
    {"PSKHELL", {"HELL", "PSKHELL"}},
    {"SLOWHELL", {"HELL", "SLOWHELL"}},
    {"FELDHELL", {"HELL", ""}},
    {"HELLSCHREIBER", {"HELL", ""}},
    {"JT65A", {"JT65", "JT65A"}},
    {"JT65B", {"JT65", "JT65B"}},
    {"JT65B2", {"JT65", "JT65B2"}},
    {"JT65C", {"JT65", "JT65C"}},
    {"JT65C2", {"JT65", "JT65C2"}},
    {"JT9-1", {"JT9", "JT9-1"}},
    {"JT9-2", {"JT9", "JT9-2"}},
    {"JT9-5", {"JT9", "JT9-5"}},
    {"JT9-10", {"JT9", "JT9-10"}},
    {"JT9-30", {"JT9", "JT9-30"}},
    {"JT9A", {"JT9", "JT9A"}},
    {"JT9B", {"JT9", "JT9B"}},
    {"JT9C", {"JT9", "JT9C"}},
    {"JT9D", {"JT9", "JT9D"}},
    {"JT9E", {"JT9", "JT9E"}},
    {"JT9F", {"JT9", "JT9F"}},
    {"JT9G", {"JT9", "JT9G"}},
    {"JT9H", {"JT9", "JT9H"}},
    {"JT4A", {"JT4", "JT4A"}},
    {"JT4B", {"JT4", "JT4B"}},
    {"JT4C", {"JT4", "JT4C"}},
    {"JT4D", {"JT4", "JT4D"}},
    {"JT4E", {"JT4", "JT4E"}},
    {"JT4F", {"JT4", "JT4F"}},
    {"JT4G", {"JT4", "JT4G"}},
    {"OLIVIA 4/125", {"OLIVIA", "OLIVIA 4/125"}},
    {"OLIVIA 4/250", {"OLIVIA", "OLIVIA 4/250"}},
    {"OLIVIA 8/250", {"OLIVIA", "OLIVIA 8/250"}},
    {"OLIVIA 8/500", {"OLIVIA", "OLIVIA 8/500"}},
    {"OLIVIA 16/500", {"OLIVIA", "OLIVIA 16/500"}},
    {"OLIVIA 16/1000", {"OLIVIA", "OLIVIA 16/1000"}},
    {"OLIVIA 32/1000", {"OLIVIA", "OLIVIA 32/1000"}},
    {"CONTESTIA", {"CONTESTI", ""}},
    {"THOR-M", {"THOR", "THOR-M"}},
    {"THOR4", {"THOR", "THOR4"}},
    {"THOR5", {"THOR", "THOR5"}},
    {"THOR8", {"THOR", "THOR8"}},
    {"THOR11", {"THOR", "THOR11"}},
    {"THOR16", {"THOR", "THOR16"}},
    {"THOR22", {"THOR", "THOR22"}},
    {"THOR25X4", {"THOR", "THOR25X4"}},
    {"THOR50X1", {"THOR", "THOR50X1"}},
    {"THOR50X2", {"THOR", "THOR50X2"}},
    {"THOR100", {"THOR", "THOR100"}},
    {"THROB", {"THRB", ""}},
    {"THROBX", {"THRB", "THRBX"}},
    {"THRBX", {"THRB", "THRBX"}},
    {"THRBX1", {"THRB", "THRBX1"}},
    {"THRBX2", {"THRB", "THRBX2"}},
    {"THRBX4", {"THRB", "THRBX4"}},
    {"THROB1", {"THRB", "THROB1"}},
    {"THROB2", {"THRB", "THROB2"}},
    {"THROB4", {"THRB", "THROB4"}},
    {"AMTOR", {"TOR", ""}},
    {"AMTORFEC", {"TOR", "AMTORFEC"}},
    {"GTOR", {"TOR", "GTOR"}},
    {"NAVTEX", {"TOR", "NAVTEX"}},
    {"SITORB", {"TOR", "SITORB"}},
    {"PACKET", {"PKT", ""}},
    {"PACTOR", {"PAC", ""}},
    {"PAC2", {"PAC", "PAC2"}},
    {"PAC3", {"PAC", "PAC3"}},
    {"PAC4", {"PAC", "PAC4"}},
    {"PACTOR2", {"PAC", "PAC2"}},
    {"PACTOR3", {"PAC", "PAC3"}},
    {"PACTOR4", {"PAC", "PAC4"}},
    {"PAX2", {"PAX", "PAX2"}},
    {"DOMINOEX", {"DOMINO", "DOMINOEX"}},
    {"DOMINOF", {"DOMINO", "DOMINOF"}},
    {"DOM-M", {"DOMINO", "DOM-M"}},
    {"DOM4", {"DOMINO", "DOM4"}},
    {"DOM5", {"DOMINO", "DOM5"}},
    {"DOM8", {"DOMINO", "DOM8"}},
    {"DOM11", {"DOMINO", "DOM11"}},
    {"DOM16", {"DOMINO", "DOM16"}},
    {"DOM22", {"DOMINO", "DOM22"}},
    {"DOM44", {"DOMINO", "DOM44"}},
    {"DOM88", {"DOMINO", "DOM88"}},
    {"C4FM", {"DIGITALVOICE", "C4FM"}},
    {"DMR", {"DIGITALVOICE", "DMR"}},
    {"DSTAR", {"DIGITALVOICE", "DSTAR"}},
    {"FREEDV", {"DIGITALVOICE", "FREEDV"}},
    {"M17", {"DIGITALVOICE", "M17"}},
    {"CHIP64", {"CHIP", "CHIP64"}},
    {"CHIP128", {"CHIP", "CHIP128"}},
    {"ISCAT-A", {"ISCAT", "ISCAT-A"}},
    {"ISCAT-B", {"ISCAT", "ISCAT-B"}},
    {"QRA64A", {"QRA64", "QRA64A"}},
    {"QRA64B", {"QRA64", "QRA64B"}},
    {"QRA64C", {"QRA64", "QRA64C"}},
    {"QRA64D", {"QRA64", "QRA64D"}},
    {"QRA64E", {"QRA64", "QRA64E"}},
    {"ROS-EME", {"ROS", "ROS-EME"}},
    {"ROS-HF", {"ROS", "ROS-HF"}},
    {"ROS-MF", {"ROS", "ROS-MF"}},
    {"OPERA-BEACON", {"OPERA", "OPERA-BEACON"}},
    {"OPERA-QSO", {"OPERA", "OPERA-QSO"}},
    {"WEFAX", {"FAX", ""}},
};

// The map is built once, at the first call, and is not changed afterwards; C++ guarantees that a
// local static is initialized only once even when several threads arrive together. Its keys are
// views of the string literals in the tables, which last as long as the program, so no key is
// copied. A key made from a temporary string would dangle.
const std::unordered_map<std::string_view, AdifMode>& byName() {
    static const std::unordered_map<std::string_view, AdifMode> names = [] {
        std::unordered_map<std::string_view, AdifMode> map;
        // A plain mode has no submode: "FT8" gives FT8 alone, while "FT4" comes from the other
        // table and gives MFSK with FT4.
        for (std::string_view m : kModes) map.emplace(m, AdifMode{m, {}});
        // emplace keeps an entry that is already there. If a name were added to both tables, the
        // plain mode would win and the row in kNames would have no effect; of two rows with the
        // same name the first would count.
        for (const Entry& e : kNames) map.emplace(e.name, e.adif);
        return map;
    }();
    return names;
}

}  // namespace

// Takes the name as the log has it, in any case and with spaces around it: " jt65b " becomes
// "JT65B" and gives JT65 with JT65B. Spaces inside stay, as "OLIVIA 8/250" needs its own. Empty or
// blank input ends as an empty key, which no table holds, and gives nullopt.
std::optional<AdifMode> AdifMode::of(std::string_view logMode) {
    while (!logMode.empty() && logMode.front() == ' ') logMode.remove_prefix(1);
    while (!logMode.empty() && logMode.back() == ' ') logMode.remove_suffix(1);
    std::string key(logMode);
    // Only the ASCII letters change, whatever the locale; digits, "-" and "/" pass through, so
    // "jt9-10" becomes "JT9-10".
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const auto& names = byName();
    // The view of `key` serves only for this look-up. What is returned is a copy of the map's
    // entry, built from the tables and not from `key`.
    const auto it = names.find(std::string_view(key));
    // Unlike classifyMode there is no matching by family: "PSK90" is digital there because it
    // begins with "PSK", but here it is in neither table. The caller has to decide what to do with
    // such a name.
    if (it == names.end()) return std::nullopt;
    return it->second;
}

}  // namespace pelmar
