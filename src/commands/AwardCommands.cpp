/*
 * Keeps the award model current and turns it into the award window's texts, table cells and
 * worklist filters. followAwards and noteNewOnes look for the country file first and only then go
 * to the log or to the stamped cards; the text functions read the AwardBook that results and do
 * not change it. The table functions share one order of columns: four fixed ones, then the bands,
 * then the mode classes. The totals keep that order but put "All" in front, so the two numberings
 * differ by an offset. A choice of the "Show" list becomes a view, and a view or an entity becomes
 * a filter of log lines.
 */
#include "commands/AwardCommands.h"

#include <memory>

#include "core/BandTable.h"
#include "core/Context.h"
#include "core/Messages.h"

namespace pelmar {

namespace {

constexpr std::size_t kUnplacedNamed = 30;

// Only 1 takes the singular, so a count of 0 reads "0 QSOs".
std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "2023-05-02" from the files' "20230502".
std::string releaseDate(const std::string& version) {
    // Only the length is checked: a version such as "2023" comes back unchanged instead of being
    // cut at positions it does not have.
    if (version.size() != 8) return version;
    return version.substr(0, 4) + "-" + version.substr(4, 2) + "-" + version.substr(6, 2);
}

// A negative band means that there is none. The empty text lets newOnesText leave out "on ...",
// and the test keeps a negative index away from BandTable::name.
std::string bandText(int band) { return band < 0 ? std::string() : std::string(BandTable::name(band)); }

bool lookForCountries(Context& ctx, AwardBook& book) {
    return book.followCountries(ctx.files, countrySources(ctx.appFolder, ctx.programFolder, book.packagedFolder()));
}

}  // namespace

AwardBook& awardBook(Context& ctx) {
    if (!ctx.awards) ctx.awards = std::make_shared<AwardBook>();
    return *ctx.awards;
}

bool followAwards(Context& ctx) {
    AwardBook& book = awardBook(ctx);
    const bool read = lookForCountries(ctx, book);
    // followLog stands left of || so that it runs even when a country file was just read; the
    // other way round, `read` being true would skip it and leave the log uncounted.
    return book.followLog(ctx.files, ctx.logPath()) || read;
}

void noteNewOnes(Context& ctx, const StampOutcome& outcome, std::uint64_t said) {
    if (!outcome.saved) return;
    AwardBook& book = awardBook(ctx);
    // Comes before noteCards, so that a country file changed since the last look is already in use
    // when the cards are judged.
    lookForCountries(ctx, book);
    book.noteCards(ctx.files, ctx.logPath(), outcome.receivedCards);
    const std::string text = newOnesText(book);
    if (text.empty()) return;
    Announcement& a = ctx.win.announcement;
    // A count that moved past `said` means the save has spoken. Its words are then repeated in
    // front, so that one announcement carries both; otherwise the new ones are said alone.
    a.say(a.said != said ? a.text + " " + text : text);
}

std::string countryFileText(const AwardBook& book) {
    const CountryFileLoad& load = book.countries();
    if (!load.found) {
        std::string text =
            "No country file: Pelmar needs cty.csv or cty.dat, the country files that loggers use, to tell the "
            "DXCC entity of each call. Download the \"big\" cty.csv from https://www.country-files.com and put "
            "it into the folder of the log";
        // The first place searched names the folder for the user. With no sources the sentence
        // simply goes on without a folder, and the platform's ending below closes it either way.
        if (!book.sources().empty()) text += ", " + displayPath(book.sources().front().path.parent_path());
#ifdef _WIN32
        text += ", or copy the cty.csv of Pelmar's zip file there.";
#else
        text += ", or install Debian's package: sudo apt install hamradio-files.";
#endif
        return text;
    }
    const CountryFile& c = load.countries;
    std::string text = "Country file: " + displayPath(load.source.path);
    text += load.source.packaged ? " (packaged)" : " (the log's folder)";
    text += c.version().empty() ? ", release not named" : ", release " + releaseDate(c.version());
    text += ", " + plural(c.entityCount(), "DXCC entity", "DXCC entities") + ".";
    return text;
}

std::string countryProblemsText(const AwardBook& book) {
    std::string text;
    for (const CountryFileProblem& p : book.countries().problems) {
        if (!text.empty()) text += "\n\n";
        // Damage is reported with the line where it was found; any other problem is told as a file
        // that cannot be read, which has no line to name.
        text += p.damaged ? countryFileDamagedText(displayPath(p.path), p.line, p.reason)
                          : failureText(kCannotReadCountryFile, displayPath(p.path), p.reason);
    }
    return text;
}

std::string entityText(const AwardBook& book, std::uint16_t entity) {
    // The number is an index into the country file loaded now, not a DXCC number, so it must come
    // from this same book.
    const CountryFile::Entity& e = book.countries().countries.entity(entity);
    return e.name + " (" + e.prefix + ")";
}

std::string newOnesText(const AwardBook& book) {
    std::string text;
    for (const AwardBook::NewOne& n : book.newOnes()) {
        if (!text.empty()) text += " ";
        const std::string band = bandText(n.band);
        // An entity confirmed for the first time is new on its band too, but gets only this
        // sentence, which names the band when there is one.
        if (n.newEntity) {
            text += "New one: " + entityText(book, n.entity) + " confirmed for the first time, by " + n.call +
                    (band.empty() ? "." : " on " + band + ".");
        } else {
            text += "New band: " + entityText(book, n.entity) + " confirmed on " + band + " for the first time, by " +
                    n.call + ".";
        }
    }
    return text;
}

namespace {

// At most kUnplacedNamed of the texts, each cut at 32 bytes (a damaged line's field may be
// any length), with their QSOs when asked, and how many more there are.
std::string namedList(const std::vector<AwardTally::Unplaced>& list, bool withQsos) {
    std::string text;
    for (std::size_t i = 0; i < list.size() && i < kUnplacedNamed; ++i) {
        const std::string& t = list[i].text;
        text += i > 0 ? ", " : "";
        // An empty field shows as "(none)" so that no gap is left between commas. The dots follow
        // only a real cut: 32 bytes stay whole, 33 become 32 and "...".
        text += t.empty() ? std::string("(none)") : t.size() > 32 ? t.substr(0, 32) + "..." : t;
        if (withQsos) text += " (" + std::to_string(list[i].qsos) + ")";
    }
    // The rest is counted, not named: of 34 entries the loop names 30, and the text ends with "
    // and 4 more".
    if (list.size() > kUnplacedNamed) text += " and " + std::to_string(list.size() - kUnplacedNamed) + " more";
    return text;
}

}  // namespace

std::string unplacedText(const AwardBook& book) {
    const AwardTally& t = book.tally();
    // Each part is added only when it has something to tell, and ends in a space that parts it
    // from the next. The loop at the end drops the space left over when no mode names follow.
    std::string text;
    if (t.unknownQsos() > 0) {
        text += plural(t.unknownQsos(), "QSO", "QSOs") + " of " + plural(t.unknownCalls().size(), "call", "calls") +
                " with no entity in the country file: " + namedList(t.unknownCalls(), false) + ". ";
    }
    if (t.mobileQsos() > 0) text += plural(t.mobileQsos(), "QSO", "QSOs") + " /MM or /AM, which count for no entity. ";
    if (t.outOfBandQsos() > 0)
        text += plural(t.outOfBandQsos(), "QSO", "QSOs") + " on a frequency outside the bands, counted in no band. ";
    if (!t.unknownModes().empty())
        text += "Mode names not in the mode table, counted as digital: " + namedList(t.unknownModes(), true) + ".";
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string awardHeading(int column) {
    static const char* const kFixed[kAwardFixedColumns] = {"Entity", "Prefix", "DXCC", "QSOs"};
    if (column < 0 || column >= kAwardColumns) return {};
    if (column < kAwardFixedColumns) return kFixed[column];
    // The totals have "All" as column 0, which this table lacks, hence the + 1: column 4 here
    // becomes 4 - 4 + 1 = 1, the first band.
    return totalsHeading(column - kAwardFixedColumns + 1);
}

namespace {

// The QSOs and the confirmed ones of a mark column.
std::pair<std::uint32_t, std::uint32_t> markCounts(const AwardTally::EntityCount& e, int column) {
    // Needs a column from kAwardFixedColumns up; both callers deal with the smaller ones first.
    // Column 4 gives band 0, and the column after the last band gives mode 0.
    const int band = column - kAwardFixedColumns;
    if (band < BandTable::kCount) return {e.bandQsos[band], e.bandConfirmed[band]};
    const int mode = band - BandTable::kCount;
    return {e.modeQsos[mode], e.modeConfirmed[mode]};
}

}  // namespace

std::string awardCellText(const AwardBook& book, std::uint16_t entity, int column) {
    // Checks both indexes before anything is looked up, so a row or column beyond the table reads
    // as an empty cell.
    if (column < 0 || column >= kAwardColumns || entity >= book.tally().entityCount()) return {};
    const CountryFile::Entity& e = book.countries().countries.entity(entity);
    const AwardTally::EntityCount& n = book.tally().entity(entity);
    switch (column) {
        case 0: return e.name;
        case 1: return e.prefix;
        case 2: return e.dxcc > 0 ? std::to_string(e.dxcc) : std::string();
        case 3: return std::to_string(n.qsos);
        default: break;
    }
    const auto [qsos, confirmed] = markCounts(n, column);
    // Confirmed is tested first, because a confirmed slot normally has QSOs as well and would
    // otherwise show "W".
    return confirmed > 0 ? "C" : qsos > 0 ? "W" : "";
}

std::string awardCellSpoken(const AwardBook& book, std::uint16_t entity, int column) {
    if (column < 0 || column >= kAwardColumns || entity >= book.tally().entityCount()) return {};
    // The bare number of the QSO column would say little when spoken, so it gets its unit; the
    // other fixed columns are spoken as they are shown.
    if (column == 3) return plural(book.tally().entity(entity).qsos, "QSO", "QSOs");
    if (column < kAwardFixedColumns) return awardCellText(book, entity, column);
    const auto [qsos, confirmed] = markCounts(book.tally().entity(entity), column);
    const std::string state = confirmed > 0 ? "confirmed" : qsos > 0 ? "worked, not confirmed" : "not worked";
    return awardHeading(column) + ": " + state;
}

std::string totalsHeading(int column) {
    if (column == 0) return "All";
    if (column >= 1 && column <= BandTable::kCount) return std::string(BandTable::name(column - 1));
    // A negative column also ends up here and gives a negative mode, so the range test below
    // returns empty text for columns off either end.
    const int mode = column - 1 - BandTable::kCount;
    if (mode >= 0 && mode < kModeClasses) return std::string(modeClassName(static_cast<ModeClass>(mode)));
    return {};
}

// Unlike totalsHeading this does not check the range: the column must be from 0 to kAwardColumns -
// kAwardFixedColumns. The same holds for totalsConfirmed.
int totalsWorked(const AwardTally::Totals& t, int column) {
    if (column == 0) return t.worked;
    if (column <= BandTable::kCount) return t.bandWorked[column - 1];
    return t.modeWorked[column - 1 - BandTable::kCount];
}

int totalsConfirmed(const AwardTally::Totals& t, int column) {
    if (column == 0) return t.confirmed;
    if (column <= BandTable::kCount) return t.bandConfirmed[column - 1];
    return t.modeConfirmed[column - 1 - BandTable::kCount];
}

std::string totalsSpoken(const AwardBook& book) {
    const AwardTally::Totals t = book.tally().totals();
    std::string text =
        plural(t.worked, "entity", "entities") + " worked, " + std::to_string(t.confirmed) + " confirmed";
    // Starts at 1 because "All" was spoken in the opening words; bands and modes with nothing
    // worked are skipped to keep the speech short.
    for (int c = 1; c < kAwardColumns - kAwardFixedColumns + 1; ++c) {
        if (totalsWorked(t, c) == 0) continue;
        text += "; " + totalsHeading(c) + ": " + std::to_string(totalsWorked(t, c)) + " worked, " +
                std::to_string(totalsConfirmed(t, c)) + " confirmed";
    }
    return text + ".";
}

std::vector<std::string> awardShowChoices() {
    // awardViewOf decodes these by position, so the order here and the numbers there must change
    // together.
    std::vector<std::string> choices = {"Every entity worked", "Worked, not confirmed",
                                        "Worked, not confirmed on a band"};
    for (int b = 0; b < BandTable::kCount; ++b)
        choices.push_back("Worked, not confirmed on " + std::string(BandTable::name(b)));
    return choices;
}

AwardView awardViewOf(int showChoice, bool byPrefix) {
    AwardView view;
    view.byPrefix = byPrefix;
    if (showChoice == 1) view.show = AwardShow::NotConfirmed;
    if (showChoice >= 2 && showChoice < 3 + BandTable::kCount) {
        view.show = AwardShow::NotConfirmedOnBand;
        // Choice 2 gives band -1, which stands for a band left open; choice 3 gives band 0, the
        // first one pushed by awardShowChoices. Choices outside the list keep the view's default.
        view.band = showChoice - 3;
    }
    return view;
}

QsoFilter chaseFilter(const AwardBook& book, const AwardView& view) {
    QsoFilter filter;
    filter.lines = book.chaseLines(view);
    return filter;
}

QsoFilter entityFilter(const AwardBook& book, std::uint16_t entity) {
    QsoFilter filter;
    filter.lines = book.entityLines(entity);
    return filter;
}

}  // namespace pelmar
