/*
 * Prepares one generated log for timing and hands out what the rows on it need. Construction
 * writes a pristine copy, copies it over the working log, then scans that log twice: once to tally
 * calls, letters, digits and open QSL fields, once to turn the chosen line numbers into byte
 * offsets. Steps register the names they write through scratch(), settle() deletes those, and
 * restore() undoes changes to the log itself. The context is started on first use and lives until
 * the destructor.
 */
#include "BenchLog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <unordered_map>

#include <unistd.h>

#include "LogGenerator.h"
#include "commands/Events.h"
#include "commands/StartUp.h"
#include "core/Context.h"
#include "core/Display.h"
#include "core/LogLine.h"
#include "platform/LineReader.h"

namespace pelmar::bench {

namespace fs = std::filesystem;

namespace {

// The shares of the log where the saves' first changed lines fall: an old QSO whose card
// came late, one from the middle, and a recent one, the common case.
constexpr std::array<int, 3> kSavePercents = {1, 50, 96};
// A call with more QSOs would not show them all in the grid.
constexpr int kMostQsos = 15;

// std::exit unwinds no stack, so a failure while a BenchLog is being built leaves the folder's
// files where they are.
[[noreturn]] void failOn(const fs::path& path, const std::string& reason) {
    std::fprintf(stderr, "cannot use %s: %s\n", path.string().c_str(), reason.c_str());
    std::exit(1);
}

Inputs pickInputs(Files& files, const fs::path& log, std::uint64_t lines) {
    struct Seen {
        std::int32_t count = 0;
        // For each save: the first two QSOs with an empty QSL field from its line on.
        std::array<std::array<std::int32_t, 2>, kSavePercents.size()> open{};
    };
    std::array<std::int32_t, kSavePercents.size()> from{};
    for (std::size_t k = 0; k < from.size(); ++k) {
        // Line numbers count from 1, hence the + 1: a log of 1,000,000 lines gives 10001, 500001
        // and 960001.
        from[k] = static_cast<std::int32_t>(lines * static_cast<unsigned>(kSavePercents[k]) / 100 + 1);
    }
    std::unordered_map<std::string, Seen> calls;
    std::map<char, std::uint64_t> letters, digits;
    std::string reason;
    auto in = files.openRead(log, &reason);
    if (!in) failOn(log, reason);
    LineReader reader(*in);
    std::string_view line;
    for (std::int32_t number = 1; reader.next(line); ++number) {
        const std::string_view call = field(line, 2);
        if (!call.empty()) ++letters[call[0]];
        // Looks at the character behind each semicolon, so the line's first field is not counted.
        for (std::size_t at = line.find(';'); at != std::string_view::npos; at = line.find(';', at + 1)) {
            if (at + 1 < line.size() && line[at + 1] >= '0' && line[at + 1] <= '9') ++digits[line[at + 1]];
        }
        Seen& seen = calls[std::string(call)];
        ++seen.count;
        // Only a QSO with at least one of its two QSL fields empty can be changed by a save, but
        // the others still count towards the call's total above.
        if (!field(line, 5).empty() && !field(line, 6).empty()) continue;
        for (std::size_t k = 0; k < from.size(); ++k) {
            if (number < from[k]) continue;
            auto& open = seen.open[k];
            // 0 means "none yet", which works because no line has that number.
            if (open[0] == 0) {
                open[0] = number;
            } else if (open[1] == 0) {
                open[1] = number;
            }
        }
    }
    if (reader.failed()) failOn(log, reader.error());

    auto commonest = [](const std::map<char, std::uint64_t>& m, char otherwise) {
        // max_element keeps the first of equals, so a tie goes to the lowest character and
        // repeated runs pick the same one.
        auto most = std::max_element(m.begin(), m.end(), [](auto& a, auto& b) { return a.second < b.second; });
        return std::string(1, most == m.end() ? otherwise : most->first);
    };
    Inputs inputs;
    inputs.letter = commonest(letters, 'A');
    inputs.digit = commonest(digits, '2');
    for (std::size_t k = 0; k < from.size(); ++k) {
        SaveAt at;
        at.percent = kSavePercents[k];
        for (const auto& [call, seen] : calls) {
            if (call.empty() || seen.count < 2 || seen.count > kMostQsos || seen.open[k][1] == 0) continue;
            // The earliest open line wins. A line belongs to one call, so two calls cannot tie and
            // the map's unordered walk does not affect the choice.
            if (at.call.empty() || seen.open[k][0] < at.line) at.call = call, at.line = seen.open[k][0];
        }
        if (at.call.empty()) failOn(log, "no call to save at " + std::to_string(at.percent) + "% of the log");
        inputs.saves.push_back(at);
        if (at.percent == 50) inputs.call = at.call;
    }
    // Where the saves' lines begin.
    in = files.openRead(log, &reason);
    if (!in) failOn(log, reason);
    LineReader again(*in);
    // A call with two open QSOs after a later share has them after an earlier share too, so the
    // chosen lines never go backwards and one pass finds them all.
    std::size_t next = 0;  // the saves are in the order of their lines
    for (std::int32_t number = 1; next < inputs.saves.size() && again.next(line); ++number) {
        // A loop and not a single test, since two shares may have picked the same line.
        while (next < inputs.saves.size() && inputs.saves[next].line == number) {
            inputs.saves[next++].offset = again.lineStart();
        }
    }
    return inputs;
}

}  // namespace

void SilentMessages::information(std::string_view text, std::string_view title) {
    std::fprintf(stderr, "message: %.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                 static_cast<int>(text.size()), text.data());
    ++shown;
}

BenchLog::BenchLog(const fs::path& where, std::uint64_t count, int timedRuns)
    : folder(where), log(where / "MixW2.log"), lines(count), runs(timedRuns), original_(where / "original.log.keep") {
    fs::create_directories(folder);
    std::string reason;
    // The seed is fixed at 1, so runs with the same count measure the same log.
    if (!generateLog(original_, lines, 1, &reason)) failOn(original_, reason);
    restore();
    bytes = fs::file_size(log);
    inputs_ = pickInputs(plainFiles_, log, lines);
    // What Pelmar's start-up and save write beside the log.
    scratch("PelmarBackup");
    scratch("temp.dat");
}

BenchLog::~BenchLog() {
    // The context goes before settle() deletes the files around the log, so that it is not alive
    // while they vanish.
    ctx_.reset();
    settle();
    if (messages.shown > 0)
        std::printf("%d message box(es) were shown on %s: see above\n", messages.shown, log.string().c_str());
}

std::string BenchLog::label(std::string_view operation) const {
    std::string size = std::to_string(lines);
    // 2,000,000 lines read "2M", 50,000 "50k" and 1,500 stay "1500".
    if (lines % 1000000 == 0) {
        size = std::to_string(lines / 1000000) + "M";
    } else if (lines % 1000 == 0) {
        size = std::to_string(lines / 1000) + "k";
    }
    return size + ": " + std::string(operation);
}

fs::path BenchLog::scratch(std::string_view name) {
    const fs::path path = folder / name;
    // Rows may ask for the same name repeatedly; it is listed once. Nothing is created here.
    if (std::find(leftovers_.begin(), leftovers_.end(), path) == leftovers_.end()) leftovers_.push_back(path);
    return path;
}

void BenchLog::settle() const {
    // Names not written yet are no error to remove_all, and the list is kept, so later calls clear
    // the same names again.
    for (const fs::path& p : leftovers_) fs::remove_all(p);
    ::sync();
}

void BenchLog::restore() {
    fs::copy_file(original_, log, fs::copy_options::overwrite_existing);
    std::string reason;
    // Reopened through plainFiles_, not the counting files, just to flush the copy; a failed open
    // explains itself in reason, a later failure in out->error().
    auto out = plainFiles_.openWrite(log, WriteMode::Keep, &reason);
    if (!out || !out->sync() || !out->close()) failOn(log, out ? out->error() : reason);
}

Context& BenchLog::context() {
    if (!ctx_) {
        // The first call pays for the whole start-up, so make it before a timed step that should
        // not include it.
        ctx_ = std::make_unique<Context>(folder, messages, clock, files);
        connectSelectionHandlers(*ctx_);
        startUp(*ctx_);
    }
    return *ctx_;
}

void BenchLog::type(const std::string& text) {
    Context& ctx = context();
    Clear_Display(ctx);
    ctx.win.ListSel.clear();
    ctx.win.inputfield.text = text;
}

}  // namespace pelmar::bench
