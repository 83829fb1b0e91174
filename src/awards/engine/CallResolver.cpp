/*
 * Finds the entity of a call by narrowing it down: resolveCall trims and upper-cases it, looks it
 * up whole, then splits it at the slashes and picks the part that tells the place, which byPrefix
 * looks up. The order matters, since an exact listing has to win over the rules for suffixes and
 * prefixes. No state is kept between calls.
 */
#include "awards/engine/CallResolver.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/Ascii.h"

namespace pelmar {

namespace {

constexpr std::array<std::string_view, 6> kNoPlace = {"P", "M", "A", "QRP", "QRPP", "LH"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Upper case only, so resolveCall raises each character before it asks.
bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }

// A whole call, not a prefix: letters follow its last digit ("OE1GPV", not "KH6" or "DL").
bool looksLikeCall(std::string_view s) {
    const std::size_t digit = s.find_last_of("0123456789");
    return digit != std::string_view::npos && digit + 1 < s.size() && isLetter(s[digit + 1]);
}

CallEntity inEntity(std::uint16_t entity) { return {CallPlace::Entity, entity}; }

CallEntity byPrefix(const CountryFile& file, std::string_view text) {
    if (auto exact = file.exactCall(text)) return inEntity(*exact);
    if (auto prefix = file.longestPrefix(text)) return inEntity(*prefix);
    return {};
}

}  // namespace

CallEntity resolveCall(const CountryFile& file, std::string_view call) {
    while (!call.empty() && (call.front() == ' ' || call.front() == '\t')) call.remove_prefix(1);
    while (!call.empty() && (call.back() == ' ' || call.back() == '\t')) call.remove_suffix(1);
    std::string upper;
    upper.reserve(call.size());
    for (char c : call) {
        c = asciiUpper(c);
        if (!isLetter(c) && !isDigit(c) && c != '/') return {};
        upper += c;
    }
    if (upper.empty()) return {};
    // Tried with the slashes still in place, so a listed call wins even over its own /MM.
    if (auto exact = file.exactCall(upper)) return inEntity(*exact);
    if (upper.find('/') == std::string::npos) {
        if (auto prefix = file.longestPrefix(upper)) return inEntity(*prefix);
        return {};
    }

    std::vector<std::string_view> parts;
    const std::string_view all(upper);
    for (std::size_t pos = 0; pos <= all.size();) {
        std::size_t slash = all.find('/', pos);
        if (slash == std::string_view::npos) slash = all.size();
        // Empty parts are dropped: "K1ABC//P" gives "K1ABC" and "P", and "/" alone gives no part
        // and ends as Unknown.
        if (slash > pos) parts.push_back(all.substr(pos, slash - pos));
        pos = slash + 1;
    }
    // Suffixes go from the end and the first part stays: "K1ABC/MM/P" loses P, then meets MM and
    // is Mobile, while the MM of "MM/K1ABC" is looked up as a place.
    while (parts.size() > 1) {
        const std::string_view last = parts.back();
        if (last == "MM" || last == "AM") return {CallPlace::Mobile};
        if (std::find(kNoPlace.begin(), kNoPlace.end(), last) == kNoPlace.end()) break;
        parts.pop_back();
    }
    if (parts.size() == 1) return byPrefix(file, parts[0]);
    if (parts.size() != 2) return {};

    const std::string_view a = parts[0], b = parts[1];
    // Can differ from the whole call tried above only when a suffix or an empty part was dropped,
    // as in "KH6/K1ABC/P".
    if (auto exact = file.exactCall(std::string(a) + "/" + std::string(b))) return inEntity(*exact);
    if (b.size() == 1 && isDigit(b[0])) {
        // The last digit is the one replaced: "4X1AB/2" becomes "4X2AB", not "2X1AB".
        const std::size_t digit = a.find_last_of("0123456789");
        if (digit == std::string_view::npos) return {};
        std::string moved(a);
        moved[digit] = b[0];
        return byPrefix(file, moved);
    }
    std::string_view place;
    if (a.size() != b.size()) {
        place = a.size() < b.size() ? a : b;
    } else if (looksLikeCall(a) != looksLikeCall(b)) {
        // At equal lengths the part that is no whole call is the place: "OE1" in "OE1/K1A".
        place = looksLikeCall(a) ? b : a;
    } else {
        return {};  // two parts alike: which is the place cannot be told
    }
    return byPrefix(file, place);
}

}  // namespace pelmar
