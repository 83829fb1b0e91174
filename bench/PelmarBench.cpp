// pelmar_bench: Pelmar's operations on big generated logs, each next to a baseline run by
// standard tools and to the floor of what the machine needs for the same work, all three on
// the same file in the same run. Prints medians and both ratios per row and, last, the worst
// ratio to a baseline and the worst ratio to a floor.
// Usage: pelmar_bench [--lines N[,N...]] [--runs R] [--folder DIR]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Floors.h"
#include "LogGenerator.h"
#include "commands/Events.h"
#include "commands/StartUp.h"
#include "core/Context.h"
#include "core/Display.h"
#include "core/LogLine.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"
#include "platform/LineReader.h"
#include "search/LogPass.h"
#include "search/Poll.h"
#include "testing/CountingFiles.h"

namespace fs = std::filesystem;
using namespace pelmar;

namespace {

using Seconds = double;

Seconds timeIt(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<Seconds>(std::chrono::steady_clock::now() - start).count();
}

Seconds median(std::vector<Seconds> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string shellQuoted(const fs::path& p) {
    std::string out = "'";
    for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "baseline failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Removes what an earlier run wrote and flushes everything to the disk, so that no timed
// step pays for writing out another step's files.
void settle(const std::vector<fs::path>& leftovers) {
    for (const fs::path& p : leftovers) fs::remove_all(p);
    ::sync();
}

// One side of a row: `prepare` runs untimed before each run of the timed `work`.
struct Side {
    std::function<void()> prepare;
    std::function<void()> work;
};

// The medians of the sides, which take turns within each run; run 0 warms the caches.
std::vector<Seconds> medians(int runs, const std::vector<Side>& sides) {
    std::vector<std::vector<Seconds>> times(sides.size());
    for (int r = 0; r <= runs; ++r) {
        for (std::size_t k = 0; k < sides.size(); ++k) {
            if (sides[k].prepare) sides[k].prepare();
            const Seconds t = timeIt(sides[k].work);
            if (r > 0) times[k].push_back(t);
        }
    }
    std::vector<Seconds> out;
    for (auto& t : times) out.push_back(median(std::move(t)));
    return out;
}

// Message boxes answer Yes and are counted; a benchmark run shows none.
class SilentMessages : public MessageBoxes {
public:
    void information(std::string_view text, std::string_view title) override {
        std::fprintf(stderr, "message: %.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                     static_cast<int>(text.size()), text.data());
        ++shown;
    }
    bool askYesNo(std::string_view, std::string_view) override { return true; }
    int shown = 0;
};

// Puts the original log back and flushes it.
void restoreLog(Files& files, const fs::path& original, const fs::path& log) {
    fs::copy_file(original, log, fs::copy_options::overwrite_existing);
    std::string reason;
    auto out = files.openWrite(log, WriteMode::Keep, &reason);
    if (!out || !out->sync() || !out->close()) {
        std::fprintf(stderr, "cannot flush %s: %s\n", log.string().c_str(),
                     out ? out->error().c_str() : reason.c_str());
        std::exit(1);
    }
}

// The texts typed in the poll rows, picked from the log itself.
struct Inputs {
    // A call with 2 to 12 QSOs, the first of them just past the middle of the log and each
    // of the first two with an empty QSL field: the save's two ticks fall there.
    std::string call;
    std::string letter;  // the first letter of the most calls
    std::string digit;   // the digit that opens the most fields: it stands in every date
};

Inputs pickInputs(Files& files, const fs::path& log, std::uint64_t lines) {
    struct Seen {
        int count = 0;
        std::uint64_t first = 0;
        bool open = false;  // the first two QSOs each have an empty QSL field
    };
    std::unordered_map<std::string, Seen> calls;
    std::map<char, std::uint64_t> letters, digits;
    auto in = files.openRead(log, nullptr);
    LineReader reader(*in);
    std::string_view line;
    for (std::uint64_t number = 1; reader.next(line); ++number) {
        const std::string_view call = field(line, 2);
        if (!call.empty()) ++letters[call[0]];
        for (std::size_t at = line.find(';'); at != std::string_view::npos; at = line.find(';', at + 1)) {
            if (at + 1 < line.size() && line[at + 1] >= '0' && line[at + 1] <= '9') ++digits[line[at + 1]];
        }
        Seen& seen = calls[std::string(call)];
        const bool open = field(line, 5).empty() || field(line, 6).empty();
        if (seen.count == 0) seen.first = number, seen.open = open;
        if (seen.count == 1) seen.open = seen.open && open;
        ++seen.count;
    }
    auto commonest = [](const std::map<char, std::uint64_t>& m, char otherwise) {
        auto most = std::max_element(m.begin(), m.end(), [](auto& a, auto& b) { return a.second < b.second; });
        return std::string(1, most == m.end() ? otherwise : most->first);
    };
    Inputs inputs{{}, commonest(letters, 'A'), commonest(digits, '2')};
    std::uint64_t best = 0;
    for (const auto& [call, seen] : calls) {
        if (call.empty() || seen.count < 2 || seen.count > 12 || !seen.open || seen.first <= lines / 2) continue;
        if (inputs.call.empty() || seen.first < best) inputs.call = call, best = seen.first;
    }
    return inputs;
}

// A tick on the first row and one on the next row that takes one: QSL sent where it is
// still "N", QSL received otherwise.
void tickTwoRows(Context& ctx) {
    int ticked = 0;
    for (int row = 0; row < ctx.state.rowcount && ticked < 2; ++row) {
        if (ctx.win.QSLS[row].caption == "N" && (ticked == 0 || ctx.win.QSL[row].caption != "N")) {
            ctx.win.qslsflag[row].ticked = true;
            ++ticked;
        } else if (ctx.win.QSL[row].caption == "N") {
            ctx.win.qslflag[row].ticked = true;
            ++ticked;
        }
    }
}

double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB on Linux
}

// Run in a fresh process so that nothing of the benchmark itself counts: start-up, one
// search and one save, then the peak resident memory in MB on stdout.
int measureMemory(const fs::path& folder, const std::string& call) {
    SilentMessages messages;
    SystemClock clock;
    Files files;
    Context ctx(folder, messages, clock, files);
    connectSelectionHandlers(ctx);
    startUp(ctx);
    ctx.win.inputfield.text = call;
    Poll(ctx);
    tickTwoRows(ctx);
    Save_QSL_Marks(ctx);
    std::printf("%.1f\n", peakResidentMb());
    return 0;
}

struct Row {
    bool memory = false;  // MB against the log's size instead of seconds
    std::string operation;
    Seconds pelmar = 0;
    std::optional<Seconds> baseline;
    std::optional<Seconds> floor;
    std::string note;
};

std::string withCommas(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string shortCount(std::uint64_t lines) {
    if (lines % 1000000 == 0) return std::to_string(lines / 1000000) + "M";
    if (lines % 1000 == 0) return std::to_string(lines / 1000) + "k";
    return std::to_string(lines);
}

std::string ratio(double r);

// A copy of the log without its LFs: the generated lines hold none but those of their CR LF.
void writeWithCrAlone(const fs::path& log, const fs::path& copy) {
    std::FILE* in = std::fopen(log.c_str(), "rb");
    std::FILE* out = std::fopen(copy.c_str(), "wb");
    if (!in || !out) {
        std::fprintf(stderr, "cannot copy %s to %s\n", log.string().c_str(), copy.string().c_str());
        std::exit(1);
    }
    std::vector<char> block(1 << 20);
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;) {
        const auto end = std::remove(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n), '\n');
        std::fwrite(block.data(), 1, static_cast<std::size_t>(end - block.begin()), out);
    }
    std::fclose(in);
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", copy.string().c_str());
        std::exit(1);
    }
}

// Every row of one log size.
std::vector<Row> benchSize(const fs::path& folder, std::uint64_t lines, int runs, double& logMb) {
    fs::create_directories(folder);
    const fs::path log = folder / "MixW2.log";
    const fs::path original = folder / "original.log.keep";
    std::string reason;
    if (!bench::generateLog(original, lines, 1, &reason)) {
        std::fprintf(stderr, "cannot write %s: %s\n", original.string().c_str(), reason.c_str());
        std::exit(1);
    }
    Files plainFiles;
    restoreLog(plainFiles, original, log);
    const auto logBytes = fs::file_size(log);
    logMb = static_cast<double>(logBytes) / 1e6;
    const std::string size = shortCount(lines) + ": ";

    SilentMessages messages;
    SystemClock clock;
    testing::CountingFiles files;
    const Inputs inputs = pickInputs(files, log, lines);
    std::vector<Row> rows;

    const fs::path backups = folder / "PelmarBackup";
    const fs::path baselineCopy = folder / "baseline.bak";
    const fs::path floorCopy = folder / "floor.bak";
    const fs::path temp = folder / "temp.dat";
    const fs::path baselineTemp = folder / "baseline.dat";
    const fs::path floorTemp = folder / "floor.dat";
    const std::vector<fs::path> leftovers = {backups, baselineCopy, floorCopy, temp, baselineTemp, floorTemp};

    // Pelmar's start-up on the folder, each run in a fresh context after the leftovers went.
    auto startUpSide = [&](std::optional<Context>& ctx, const fs::path& in, const std::vector<fs::path>& gone) {
        return Side{[&ctx, &in, &gone, &messages, &clock, &files] {
                        ctx.reset();
                        settle(gone);
                        ctx.emplace(in, messages, clock, files);
                        connectSelectionHandlers(*ctx);
                    },
                    [&ctx] { startUp(*ctx); }};
    };

    // Start-up: line count, calls list, backup copy and the rest of the start-up.
    {
        std::optional<Context> ctx;
        const auto m =
            medians(runs, {
                              startUpSide(ctx, folder, leftovers),
                              {[&] { settle(leftovers); },
                               [&] {
                                   shell("cp " + shellQuoted(log) + " " + shellQuoted(baselineCopy) +
                                         " && cut -d';' -f2 " + shellQuoted(log) + " | LC_ALL=C sort > /dev/null");
                               }},
                              {[&] { settle(leftovers); }, [&] { bench::copyReadAndSort(log, floorCopy); }},
                          });
        rows.push_back({false, size + "start-up", m[0], m[1], m[2],
                        "cp to a new file, then cut | sort; floor: one read written to a new file, field 2 cut, "
                        "radix sort"});
    }
    settle(leftovers);

    // The same log with every line ended by a CR alone, which the backup must end with CR LF.
    {
        const fs::path crFolder = folder / "cr-alone";
        const fs::path crLog = crFolder / "MixW2.log";
        fs::create_directories(crFolder);
        writeWithCrAlone(log, crLog);
        const std::vector<fs::path> crLeftovers = {crFolder / "PelmarBackup", floorCopy};
        std::optional<Context> ctx;
        const auto m =
            medians(runs, {
                              startUpSide(ctx, crFolder, crLeftovers),
                              {[&] { settle(crLeftovers); }, [&] { bench::copyReadAndSort(crLog, floorCopy); }},
                          });
        const double ofCrLf = rows.back().pelmar > 0 ? m[0] / rows.back().pelmar : 0;
        rows.push_back({false, size + "start-up, CR alone", m[0], std::nullopt, m[1],
                        "every line ended by a CR alone: " + ratio(ofCrLf) +
                            " of the start-up above; floor: as above, on this file"});
        ctx.reset();
        fs::remove_all(crFolder);
        settle(leftovers);
    }

    Context ctx(folder, messages, clock, files);
    connectSelectionHandlers(ctx);
    startUp(ctx);
    auto typeFresh = [&](const std::string& text) {
        Clear_Display(ctx);
        ctx.win.ListSel.clear();
        ctx.win.inputfield.text = text;
    };

    // A changed input: the "Selected" list, sorted as the window shows it, and the search.
    struct PollInput {
        std::string text;
        const char* why;
    };
    for (const PollInput& input : {PollInput{inputs.call, "a call from the middle"},
                                   PollInput{inputs.letter, "a first letter: the longest list"},
                                   PollInput{inputs.digit, "a digit: it opens every date"}}) {
        int reads = 0;
        const auto m = medians(runs, {
                                         {[&] { typeFresh(input.text); },
                                          [&] {
                                              const int before = files.reads;
                                              Poll(ctx);
                                              ctx.win.ListSel.item(0);
                                              reads = files.reads - before;
                                          }},
                                         {nullptr,
                                          [&] {
                                              shell("grep -c -F -e " + shellQuoted(";" + input.text) + " " +
                                                    shellQuoted(log) + " | cat > /dev/null");
                                          }},
                                         {nullptr, [&] { bench::readAndMemchr(log); }},
                                     });
        auto trimmed = [](const std::string& caption) { return caption.substr(caption.find_first_not_of(' ')); };
        const std::string found = trimmed(ctx.win.anz.caption) + ", " + trimmed(ctx.win.userinfo.caption);
        const std::string read =
            reads == 1 ? "read the log in one go" : "in " + std::to_string(reads) + " parts at once";
        rows.push_back(
            {false, size + "poll " + input.text + " (" + found + ")", m[0], m[1], m[2],
             std::string(input.why) + "; " + read + "; grep -c -F piped; floor: read + memchr to each line end"});
    }

    // The same list fills in one thread, as a log too small for parts is read: the scan
    // against the floor's one thread, the list filled and sorted as in the poll.
    for (const std::string& text : {inputs.call, inputs.letter, inputs.digit}) {
        const auto m =
            medians(runs, {
                              {[&] { ctx.win.ListSel.clearKeepingMemory(); },  // as the poll empties it
                               [&] {
                                   PassHandlers handlers;
                                   handlers.onPrefix = [&](std::string_view call) { ctx.win.ListSel.addItem(call); };
                                   handlers.onFound = [](std::int32_t, std::string_view) {};
                                   passOverLog(files, log, logBytes, ctx.state, text, 0, ctx.state.linecount, handlers,
                                               PassPlan{~std::uint64_t{0}, 1});
                                   ctx.win.ListSel.item(0);
                               }},
                              {nullptr,
                               [&] {
                                   shell("grep -c -F -e " + shellQuoted(";" + text) + " " + shellQuoted(log) +
                                         " | cat > /dev/null");
                               }},
                              {nullptr, [&] { bench::readAndMemchr(log); }},
                          });
        rows.push_back({false, size + "list fill " + text + ", one thread", m[0], m[1], m[2],
                        "the poll's pass in one go, the list filled and sorted; grep -c -F piped; floor as above"});
    }

    // Unchanged input: must read no file.
    {
        const int before = files.reads;
        const auto m = medians(runs, {{nullptr, [&] { Poll(ctx); }}});
        rows.push_back({false, size + "unchanged-input poll", m[0], std::nullopt, std::nullopt,
                        files.reads == before ? "reads no file" : "READ A FILE"});
    }

    // The baseline of the rewrites below: the log copied out and back, both flushed.
    const auto copyBackAndSync = [&] {
        shell("cp " + shellQuoted(log) + " " + shellQuoted(baselineTemp) + " && cp " + shellQuoted(baselineTemp) + " " +
              shellQuoted(log) + " && sync " + shellQuoted(baselineTemp) + " " + shellQuoted(log));
    };
    // Save with two ticked rows, the first in the middle of the log.
    {
        std::string stamped = "stamped two fields";
        const auto m =
            medians(runs, {
                              {[&] {
                                   restoreLog(plainFiles, original, log);
                                   settle(leftovers);
                                   typeFresh(inputs.call);
                                   Poll(ctx);
                                   tickTwoRows(ctx);
                               },
                               [&] { Save_QSL_Marks(ctx); }},
                              {[&] {
                                   if (fs::file_size(log) != logBytes + 16) stamped = "DID NOT STAMP TWO FIELDS";
                                   restoreLog(plainFiles, original, log);
                                   settle(leftovers);
                               },
                               copyBackAndSync},
                              {[&] { settle(leftovers); }, [&] { bench::writeOnceAndFlush(log, floorTemp); }},
                          });
        rows.push_back({false, size + "save, two ticked rows", m[0], m[1], m[2],
                        stamped + ", the first in the middle; cp, cp, sync; floor: write once + one flush"});
    }
    // Undo of that save: the log shorter again by the two stamps, its end cut.
    {
        std::string undone = "took two stamps back";
        const auto m =
            medians(runs, {
                              {[&] {
                                   restoreLog(plainFiles, original, log);
                                   settle(leftovers);
                                   typeFresh(inputs.call);
                                   Poll(ctx);
                                   tickTwoRows(ctx);
                                   Save_QSL_Marks(ctx);
                               },
                               [&] {
                                   undoLastSave(ctx);
                                   if (fs::file_size(log) != logBytes) undone = "DID NOT TAKE TWO STAMPS BACK";
                               }},
                              {[&] {
                                   restoreLog(plainFiles, original, log);
                                   settle(leftovers);
                               },
                               copyBackAndSync},
                              {[&] { settle(leftovers); }, [&] { bench::writeOnceAndFlush(log, floorTemp); }},
                          });
        rows.push_back({false, size + "undo of that save", m[0], m[1], m[2],
                        undone + "; cp, cp, sync; floor: write once + one flush"});
    }
    restoreLog(plainFiles, original, log);
    settle(leftovers);

    double peakMb = -1;
    {
        const std::string command = shellQuoted(fs::canonical("/proc/self/exe")) + " --measure-memory " +
                                    shellQuoted(folder) + " " + shellQuoted(inputs.call);
        std::FILE* child = popen(command.c_str(), "r");
        if (!child || std::fscanf(child, "%lf", &peakMb) != 1) peakMb = -1;
        if (child) pclose(child);
    }
    restoreLog(plainFiles, original, log);
    settle(leftovers);
    // Peak memory against the log's size: the baseline column holds the log's MB.
    rows.push_back({true, size + "peak resident memory", peakMb * 1048576.0 / 1e6, logMb, std::nullopt,
                    "start-up, search and save in a fresh process; baseline: the log's size"});
    if (messages.shown > 0)
        std::printf("%d message box(es) were shown at %s lines: see above\n", messages.shown,
                    withCommas(lines).c_str());
    return rows;
}

std::string seconds(Seconds s) {
    char text[32];
    if (s < 0.001) {
        std::snprintf(text, sizeof text, "%.1f us", s * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.3f s", s);
    }
    return text;
}

std::string ratio(double r) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", r);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--measure-memory") return measureMemory(argv[2], argv[3]);
    std::vector<std::uint64_t> sizes = {1000000, 5000000};
    int runs = 5;
    fs::path folder = fs::temp_directory_path() / "pelmar-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view a = argv[i];
        if (a == "--lines") {
            sizes.clear();
            std::string_view list = argv[i + 1];
            for (std::size_t from = 0; from <= list.size();) {
                const std::size_t comma = std::min(list.find(',', from), list.size());
                sizes.push_back(std::strtoull(std::string(list.substr(from, comma - from)).c_str(), nullptr, 10));
                from = comma + 1;
            }
        } else if (a == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (a == "--folder") {
            folder = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: %s [--lines N[,N...]] [--runs R] [--folder DIR]\n", argv[0]);
            return 2;
        }
    }

    std::vector<Row> rows;
    std::string logs;
    for (std::uint64_t lines : sizes) {
        double mb = 0;
        auto more = benchSize(folder / std::to_string(lines), lines, runs, mb);
        rows.insert(rows.end(), more.begin(), more.end());
        char text[96];
        std::snprintf(text, sizeof text, "%s%s lines (%.1f MB)", logs.empty() ? "" : ", ", withCommas(lines).c_str(),
                      mb);
        logs += text;
    }

    std::printf("logs: %s in %s; median of %d runs\n\n", logs.c_str(), folder.string().c_str(), runs);
    std::printf("| operation | Pelmar | baseline | ratio | floor | floor ratio | note |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
    const Row* worst = nullptr;
    const Row* worstFloor = nullptr;
    for (const Row& row : rows) {
        const bool memory = row.memory;
        std::string ours = memory ? ratio(row.pelmar) + " MB" : seconds(row.pelmar);
        std::string base = "-", baseRatio = "-", floor = "-", floorRatio = "-";
        if (row.baseline) {
            base = memory ? ratio(*row.baseline) + " MB" : seconds(*row.baseline);
            baseRatio = ratio(row.pelmar / *row.baseline);
            if (!memory && (!worst || row.pelmar / *row.baseline > worst->pelmar / *worst->baseline)) worst = &row;
        }
        if (row.floor) {
            floor = seconds(*row.floor);
            floorRatio = ratio(row.pelmar / *row.floor);
            if (!worstFloor || row.pelmar / *row.floor > worstFloor->pelmar / *worstFloor->floor) worstFloor = &row;
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", row.operation.c_str(), ours.c_str(), base.c_str(),
                    baseRatio.c_str(), floor.c_str(), floorRatio.c_str(), row.note.c_str());
    }
    if (worst) std::printf("\nworst ratio: %.2f (%s)\n", worst->pelmar / *worst->baseline, worst->operation.c_str());
    if (worstFloor) {
        std::printf("worst floor ratio: %.2f (%s)\n", worstFloor->pelmar / *worstFloor->floor,
                    worstFloor->operation.c_str());
    }
    return 0;
}
