/*
 * Turns the text of a country file, in either of two formats, into look-ups from calls and
 * prefixes to entity numbers. Reader checks the lines and collects rows with their aliases;
 * parse() then gives each row an entity and enters its aliases in two indexes, one for whole calls
 * and one for prefixes, which exactCall() and longestPrefix() search. Entities are made only after
 * all rows have been read, so a fault leaves the object empty. Aliases are stored in upper case
 * and the look-ups change no letters, so callers must pass upper case.
 */
#include "awards/engine/CountryFile.h"

#include <algorithm>
#include <unordered_map>

#include "core/Ascii.h"

namespace pelmar {

namespace {

struct Alias {
    std::string text;  // upper case, without "=" and overrides
    bool exact = false;
};

struct Row {
    std::int64_t line = 0;
    std::string prefix;  // without the "*" of an award-only area
    std::string name;
    // Set from CSV rows alone; with the other format it stays 0, so rows must not be matched by it
    // there.
    int dxcc = 0;
    bool awardOnly = false;
    std::vector<Alias> aliases;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Knows upper case only, so addAlias raises each character first.
bool isCallChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'; }

// The text's lines, each without its end (LF, CR LF or a CR alone), numbered from 1.
template <class Each>
bool forEachLine(std::string_view text, Each each) {
    std::int64_t number = 0;
    std::size_t pos = 0;
    // Empty lines are passed on too, so the numbers match the file: "a\r\n\nb" gives "a", "" and
    // "b" as 1, 2 and 3. A line end at the end of the text starts no further line, and a false
    // from `each` stops the loop.
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (!each(++number, text.substr(pos, end - pos))) return false;
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return true;
}

// Reads both formats into rows. The first fault makes each method on the way return false, which
// ends the reading, so a single fault is reported.
class Reader {
public:
    explicit Reader(CountryFileFault* fault) : fault_(fault) {}

    bool fail(std::int64_t line, std::string what) {
        if (fault_) *fault_ = {line, std::move(what)};
        return false;
    }

    // One alias: "=" for a whole call, the call or prefix, then overrides in (), [], <>, {}
    // or ~~, which are dropped.
    bool addAlias(Row& row, std::int64_t line, std::string_view token) {
        token = trimmed(token);
        // Doubled separators, or a comma at the end of an alias line, give empty tokens, which are
        // no fault.
        if (token.empty()) return true;
        Alias alias;
        std::string_view rest = token;
        if (rest.front() == '=') {
            alias.exact = true;
            rest.remove_prefix(1);
        }
        // The call or prefix runs up to the first opening sign: "=k1abc(5)[8]" becomes the exact
        // alias "K1ABC", and the second loop drops "(5)" and "[8]".
        while (!rest.empty() && std::string_view("([<{~").find(rest.front()) == std::string_view::npos) {
            const char c = asciiUpper(rest.front());
            if (!isCallChar(c)) return fail(line, "\"" + std::string(token) + "\" holds a character that no call has");
            alias.text += c;
            rest.remove_prefix(1);
        }
        if (alias.text.empty()) return fail(line, "\"" + std::string(token) + "\" names no call or prefix");
        while (!rest.empty()) {
            const char open = rest.front();
            const char close = open == '(' ? ')' : open == '[' ? ']' : open == '<' ? '>' : open == '{' ? '}' : '~';
            // The search starts at 1 because "~" opens and closes alike and would find itself.
            // After an override only another may follow, so "K1(5)A" is refused.
            const std::size_t end = rest.find(close, 1);
            if (std::string_view("([<{~").find(open) == std::string_view::npos || end == std::string_view::npos)
                return fail(line, "\"" + std::string(token) + "\" has an override that is not closed");
            rest.remove_prefix(end + 1);
        }
        row.aliases.push_back(std::move(alias));
        return true;
    }

    bool addAliases(Row& row, std::int64_t line, std::string_view list, std::string_view separators) {
        std::size_t pos = 0;
        while (pos <= list.size()) {
            std::size_t end = list.find_first_of(separators, pos);
            if (end == std::string_view::npos) end = list.size();
            if (!addAlias(row, line, list.substr(pos, end - pos))) return false;
            pos = end + 1;
        }
        return true;
    }

    bool setPrefix(Row& row, std::int64_t line, std::string_view prefix) {
        prefix = trimmed(prefix);
        if (!prefix.empty() && prefix.front() == '*') {
            // The mark decides in parse() whether the row makes an entity in the first pass or
            // joins one in the second.
            row.awardOnly = true;
            prefix.remove_prefix(1);
        }
        if (prefix.empty()) return fail(line, "the entry has no prefix");
        row.prefix.assign(prefix);
        return true;
    }

    bool csvRow(std::int64_t line, std::string_view text, std::vector<Row>& rows) {
        std::vector<std::string_view> fields;
        std::size_t pos = 0;
        for (;;) {
            const std::size_t comma = text.find(',', pos);
            fields.push_back(text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos));
            if (comma == std::string_view::npos) break;
            pos = comma + 1;
        }
        if (fields.size() < 10) return fail(line, "the line has " + std::to_string(fields.size()) + " fields, not 10");
        // Nine fields are fixed; a comma in the name would give it two.
        const std::size_t n = fields.size();
        Row row;
        row.line = line;
        if (!setPrefix(row, line, fields[0])) return false;
        // The columns after the name are counted from the end. With one comma in the name there
        // are 11 fields, so n - 8 is 3: the name spans fields 1 and 2 with their comma, and field
        // 3 is the number. The fields are views into `text`, so pointer differences are offsets in
        // it.
        const std::size_t nameBegins = fields[1].data() - text.data();
        const std::size_t nameEnds = fields[n - 8].data() - 1 - text.data();
        row.name.assign(trimmed(text.substr(nameBegins, nameEnds - nameBegins)));
        const std::string_view dxcc = trimmed(fields[n - 8]);
        // At most four digits keep the number within 9999, so the sum below cannot overflow.
        if (dxcc.empty() || dxcc.size() > 4 || dxcc.find_first_not_of("0123456789") != std::string_view::npos)
            return fail(line, "the DXCC number \"" + std::string(dxcc) + "\" is no number");
        for (char c : dxcc) row.dxcc = row.dxcc * 10 + (c - '0');
        std::string_view aliases = trimmed(fields[n - 1]);
        if (aliases.empty() || aliases.back() != ';') return fail(line, "the line does not end with \";\"");
        // The ";" is removed first, since addAlias would refuse it as a character that no call
        // has.
        aliases.remove_suffix(1);
        if (!addAliases(row, line, aliases, " \t")) return false;
        rows.push_back(std::move(row));
        return true;
    }

    bool csv(std::string_view text, std::vector<Row>& rows) {
        return forEachLine(
            text, [&](std::int64_t line, std::string_view s) { return trimmed(s).empty() || csvRow(line, s, rows); });
    }

    bool dat(std::string_view text, std::vector<Row>& rows) {
        // Two states: either a heading is due, or alias lines belong to rows.back() until a ";"
        // ends the entry.
        bool inAliases = false;
        std::int64_t last = 0;
        const bool read = forEachLine(text, [&](std::int64_t line, std::string_view s) {
            last = line;
            if (trimmed(s).empty()) return true;
            if (!inAliases) {
                // name:cq:itu:continent:lat:lon:utc:prefix:
                std::vector<std::string_view> fields;
                std::size_t pos = 0;
                // Only text before a colon becomes a field, so a heading's eight colons give eight
                // fields, and what follows the last one must be blank.
                for (std::size_t colon; (colon = s.find(':', pos)) != std::string_view::npos; pos = colon + 1)
                    fields.push_back(s.substr(pos, colon - pos));
                if (fields.size() != 8 || !trimmed(s.substr(pos)).empty())
                    return fail(line, "the line is no heading of an entry (name:cq:itu:continent:lat:lon:utc:prefix:)");
                Row row;
                row.line = line;
                row.name.assign(trimmed(fields[0]));
                if (!setPrefix(row, line, fields[7])) return false;
                rows.push_back(std::move(row));
                inAliases = true;
                return true;
            }
            // No call holds a colon, so one here is taken for the next heading, and the fault
            // names the entry left open.
            if (s.find(':') != std::string_view::npos)
                return fail(line, "the entry of " + rows.back().name + " does not end with \";\"");
            const std::size_t end = s.find(';');
            if (end != std::string_view::npos) {
                if (!trimmed(s.substr(end + 1)).empty()) return fail(line, "text follows the \";\" of the entry");
                // The aliases before the ";" still go to this entry below; it is the next line
                // that has to be a heading.
                inAliases = false;
            }
            return addAliases(rows.back(), line, s.substr(0, end), ",");
        });
        if (!read) return false;
        if (inAliases) return fail(last, "the file ends inside the entry of " + rows.back().name);
        return true;
    }

private:
    CountryFileFault* fault_;
};

// "VER" and a date, YYYYMMDD.
bool isVersionCall(std::string_view call) {
    // 11 is three letters and eight digits; whether the digits make a real date is not checked.
    return call.size() == 11 && call.starts_with("VER") &&
           call.find_first_not_of("0123456789", 3) == std::string_view::npos;
}

// A whole call and a prefix with the same letters are different aliases.
bool sameAlias(const Alias& a, const Alias& b) { return a.exact == b.exact && a.text == b.text; }

// The entity a cty.dat award-only area belongs to: the entity row that lists one of its
// calls or prefixes too (Austria lists the calls of the Vienna centre), else the entity
// whose main prefix is the longest beginning of its own ("I" for Sicily's "IT9", "GM" for
// "GM/s"); none when neither is found.
std::optional<std::size_t> entityRowOf(const Row& area, const std::vector<Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].awardOnly) continue;
        for (const Alias& a : area.aliases) {
            for (const Alias& b : rows[i].aliases) {
                // One shared alias is enough, and the first entity row in file order wins.
                if (sameAlias(a, b)) return i;
            }
        }
    }
    // Without a "/", find gives npos and the whole prefix is kept.
    const std::string_view own = std::string_view(area.prefix).substr(0, area.prefix.find('/'));
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& p = rows[i].prefix;
        // A main prefix longer than `own` cannot match, as substr then gives fewer characters. An
        // empty one would match everything, but setPrefix refuses it.
        if (rows[i].awardOnly || own.substr(0, p.size()) != p) continue;
        // Strictly longer, so on a tie the earlier row stays.
        if (!best || p.size() > rows[*best].prefix.size()) best = i;
    }
    return best;
}

}  // namespace

bool CountryFile::parse(std::string_view text, CountryFormat format, CountryFileFault* fault) {
    *this = CountryFile();
    std::vector<Row> rows;
    Reader reader(fault);
    if (!(format == CountryFormat::Csv ? reader.csv(text, rows) : reader.dat(text, rows))) return false;
    if (rows.empty()) return reader.fail(0, "the file holds no entity");
    // An entity is made from a row, so this bound keeps entity numbers below kMostEntities, the
    // value that CallEntity holds when there is no entity.
    if (rows.size() >= kMostEntities) return reader.fail(0, "the file holds more entries than a country file has");

    // Each row's entity: entity rows first, in the file's order, then the award-only areas.
    std::vector<std::uint16_t> entityOf(rows.size(), kMostEntities);
    std::unordered_map<int, std::uint16_t> byNumber;
    auto newEntity = [&](const Row& row) {
        entities_.push_back({row.name, row.prefix, row.dxcc});
        return static_cast<std::uint16_t>(entities_.size() - 1);
    };
    // Award-only rows wait for the second pass, so that an area standing earlier in the file
    // cannot give the entity its name and prefix. CSV rows with the same DXCC number share one
    // entity, named after the first of them.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].awardOnly) continue;
        if (format == CountryFormat::Csv) {
            auto found = byNumber.find(rows[i].dxcc);
            entityOf[i] = found != byNumber.end() ? found->second : byNumber[rows[i].dxcc] = newEntity(rows[i]);
        } else {
            entityOf[i] = newEntity(rows[i]);
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].awardOnly) continue;
        if (format == CountryFormat::Csv) {
            auto found = byNumber.find(rows[i].dxcc);
            // An area whose number no entity row has becomes an entity itself, which later areas
            // with that number join.
            entityOf[i] = found != byNumber.end() ? found->second : byNumber[rows[i].dxcc] = newEntity(rows[i]);
        } else {
            const std::optional<std::size_t> owner = entityRowOf(rows[i], rows);
            // entityRowOf returns entity rows only, and the first pass has set their numbers.
            entityOf[i] = owner ? entityOf[*owner] : newEntity(rows[i]);
        }
    }

    // A call or prefix that two rows list keeps the first: in the files such pairs are an
    // area and its entity, which count alike.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only aliases are entered, so a row's main prefix can be found just when some row lists
        // it as an alias too.
        for (Alias& a : rows[i].aliases) {
            if (!a.exact) {
                longestPrefixLength_ = std::max(longestPrefixLength_, a.text.size());
                // Bit n of a first character's mask says that some prefix of length n begins with
                // it: "OE" sets bit 2 for 'O'. A shift by 64 or more is undefined, so longer
                // prefixes leave no bit. text[0] exists because addAlias refuses an empty alias.
                if (a.text.size() < 64) prefixLengths_[static_cast<unsigned char>(a.text[0])] |= 1ull << a.text.size();
            }
            // The dates have equal length and run from year to day, so the greatest string is the
            // latest date.
            if (a.exact && isVersionCall(a.text)) version_ = std::max(version_, a.text.substr(3));
            (a.exact ? exact_ : prefixes_).insert(a.text, entityOf[i]);
        }
    }
    rows_ = rows.size();
    return true;
}

std::optional<std::uint16_t> CountryFile::exactCall(std::string_view call) const {
    const std::uint32_t found = exact_.find(call);
    if (found == TextIndex::kNone) return std::nullopt;
    // The index holds the 16-bit entity numbers that parse() entered, so the cast loses nothing.
    return static_cast<std::uint16_t>(found);
}

std::optional<std::uint16_t> CountryFile::longestPrefix(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    const std::uint64_t lengths = prefixLengths_[static_cast<unsigned char>(text[0])];
    // Goes from the longest length down, so the first hit is the answer; no prefix exceeds
    // longestPrefixLength_, so longer beginnings are not tried.
    for (std::size_t n = std::min(text.size(), longestPrefixLength_); n > 0; --n) {
        // Saves look-ups that cannot hit. For "OE1GPV", with a longest length of 4 and only bit 2
        // set for 'O', lengths 4 and 3 are skipped and "OE" is looked up. A set bit proves no
        // match, so find() still decides; from 64 on there is no bit and each length is tried.
        if (n < 64 && !(lengths >> n & 1)) continue;
        const std::uint32_t found = prefixes_.find(text.substr(0, n));
        if (found != TextIndex::kNone) return static_cast<std::uint16_t>(found);
    }
    return std::nullopt;
}

}  // namespace pelmar
