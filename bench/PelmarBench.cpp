// pelmar_bench: Pelmar's operations on a big generated log, each next to a baseline run by
// standard tools on the same file in the same run. Prints medians, ratios and, last, the
// worst ratio. Usage: pelmar_bench [--lines N] [--runs R] [--folder DIR]
#include <sys/resource.h>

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
#include <vector>

#include "LogGenerator.h"
#include "commands/Events.h"
#include "core/Context.h"
#include "core/Display.h"
#include "core/LogLine.h"
#include "logfiles/Save.h"
#include "commands/StartUp.h"
#include "platform/LineReader.h"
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

// A call near the middle of the log with a few QSOs, so the grid fills without overflow.
std::string middleCall(Files& files, const fs::path& log) {
    auto in = files.openRead(log, nullptr);
    LineReader reader(*in);
    std::map<std::string, int, std::less<>> counts;
    std::vector<std::string> calls;
    std::string_view line;
    while (reader.next(line)) {
        std::string call(field(line, 2));
        ++counts[call];
        calls.push_back(std::move(call));
    }
    for (std::size_t i = calls.size() / 2; i < calls.size(); ++i) {
        int n = counts[calls[i]];
        if (n >= 3 && n <= 12) return calls[i];
    }
    return calls.empty() ? std::string() : calls[calls.size() / 2];
}

// Puts the original log back and flushes it, so that no timed step pays for writing the
// copy to the disk.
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

// The letter most calls of the log begin with.
std::string commonestFirstLetter(Files& files, const fs::path& log) {
    auto in = files.openRead(log, nullptr);
    LineReader reader(*in);
    std::map<char, int> counts;
    std::string_view line;
    while (reader.next(line)) {
        std::string_view call = field(line, 2);
        if (!call.empty()) ++counts[call[0]];
    }
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? std::string("A") : std::string(1, most->first);
}

struct Row {
    std::string operation;
    Seconds pelmar = 0;
    std::optional<Seconds> baseline;
    std::string note;
};

}  // namespace

// Two ticks on rows whose fields are still empty: QSL sent on one, QSL received on another.
void tickTwoRows(Context& ctx) {
    int ticked = 0;
    for (int row = 0; row < ctx.state.rowcount && ticked < 2; ++row) {
        if (ticked == 0 && ctx.win.QSLS[row].caption == "N") ctx.win.qslsflag[row].ticked = true, ++ticked;
        else if (ticked == 1 && ctx.win.QSL[row].caption == "N") ctx.win.qslflag[row].ticked = true, ++ticked;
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
    Connect_Selection_Handlers(ctx);
    Start_Up(ctx);
    ctx.win.inputfield.text = call;
    Poll(ctx);
    tickTwoRows(ctx);
    Save_QSL_Marks(ctx);
    std::printf("%.1f\n", peakResidentMb());
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--measure-memory") return measureMemory(argv[2], argv[3]);
    std::uint64_t lines = 1000000;
    int runs = 5;
    fs::path folder = fs::temp_directory_path() / "pelmar-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view a = argv[i];
        if (a == "--lines") lines = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--folder") folder = argv[i + 1];
    }
    fs::create_directories(folder);
    const fs::path log = folder / "MixW2.log";
    const fs::path original = folder / "original.log.keep";
    std::string reason;
    if (!bench::generateLog(original, lines, 1, &reason)) {
        std::fprintf(stderr, "cannot write %s: %s\n", original.string().c_str(), reason.c_str());
        return 1;
    }
    Files plainFiles;
    restoreLog(plainFiles, original, log);
    const auto logBytes = fs::file_size(log);
    std::printf("log: %llu lines, %.1f MB, in %s; median of %d runs\n\n", static_cast<unsigned long long>(lines),
                static_cast<double>(logBytes) / 1e6, folder.string().c_str(), runs);

    SilentMessages messages;
    SystemClock clock;
    testing::CountingFiles files;
    const std::string call = middleCall(files, log);
    std::vector<Row> rows;

    // Start-up: line count, calls list, backup copy (and the rest of the start-up).
    {
        std::vector<Seconds> ours, base;
        for (int r = 0; r <= runs; ++r) {
            Context ctx(folder, messages, clock, files);
            Connect_Selection_Handlers(ctx);
            Seconds t = timeIt([&] { Start_Up(ctx); });
            Seconds b = timeIt([&] {
                shell("cp " + shellQuoted(log) + " " + shellQuoted(folder / "baseline.bak") + " && cut -d';' -f2 " +
                      shellQuoted(log) + " | LC_ALL=C sort > /dev/null");
            });
            if (r > 0) ours.push_back(t), base.push_back(b);  // run 0 warms the cache
            fs::remove_all(folder / "PelmarBackup");
        }
        rows.push_back({"start-up load", median(ours), median(base), "cp, then cut and sort"});
    }

    Context ctx(folder, messages, clock, files);
    Connect_Selection_Handlers(ctx);
    Start_Up(ctx);
    auto searchFresh = [&] {
        Clear_Display(ctx);
        ctx.win.ListSel.clear();
        ctx.win.inputfield.text = call;
        Poll(ctx);
    };

    // A changed input: "Selected" list and search.
    {
        std::vector<Seconds> ours, base;
        int reads = 0;
        for (int r = 0; r <= runs; ++r) {
            Clear_Display(ctx);
            ctx.win.ListSel.clear();
            ctx.win.inputfield.text = call;
            const int readsBefore = files.reads;
            Seconds t = timeIt([&] { Poll(ctx); });
            reads = files.reads - readsBefore;
            Seconds b = timeIt([&] {
                shell("grep -c -F " + shellQuoted(";" + call + ";") + " " + shellQuoted(log) + " > /dev/null");
            });
            if (r > 0) ours.push_back(t), base.push_back(b);
        }
        rows.push_back({"changed-input poll (" + call + ", " + ctx.win.userinfo.caption + ")", median(ours),
                        median(base), "grep -c -F; the poll read the log " + std::to_string(reads) + "x"});
    }

    // The first letter typed: the longest "Selected" list a poll fills while typing.
    {
        std::vector<Seconds> ours;
        const std::string letter = commonestFirstLetter(files, log);
        for (int r = 0; r <= runs; ++r) {
            Clear_Display(ctx);
            ctx.win.ListSel.clear();
            ctx.win.inputfield.text = letter;
            Seconds t = timeIt([&] { Poll(ctx); });
            if (r > 0) ours.push_back(t);
        }
        rows.push_back({"changed-input poll (" + letter + "," + ctx.win.anz.caption + ")", median(ours), std::nullopt,
                        "one letter typed: the longest list"});
    }

    // Unchanged input: must read no file.
    {
        std::vector<Seconds> ours;
        const int readsBefore = files.reads;
        for (int r = 0; r <= runs; ++r) {
            Seconds t = timeIt([&] { Poll(ctx); });
            if (r > 0) ours.push_back(t);
        }
        rows.push_back({"unchanged-input poll", median(ours), std::nullopt,
                        files.reads == readsBefore ? "reads no file" : "READ A FILE"});
    }

    // Save with two ticked rows: QSL sent on one, QSL received on another.
    {
        std::vector<Seconds> ours, base;
        for (int r = 0; r <= runs; ++r) {
            restoreLog(plainFiles, original, log);
            searchFresh();
            tickTwoRows(ctx);
            Seconds t = timeIt([&] { Save_QSL_Marks(ctx); });
            Seconds b = timeIt([&] {
                const fs::path temp = folder / "baseline.dat";
                shell("cp " + shellQuoted(log) + " " + shellQuoted(temp) + " && cp " + shellQuoted(temp) + " " + shellQuoted(log) +
                      " && sync " + shellQuoted(temp) + " " + shellQuoted(log));
            });
            if (r > 0) ours.push_back(t), base.push_back(b);
        }
        rows.push_back({"save, two ticked rows", median(ours), median(base), "cp, cp, sync"});
    }
    restoreLog(plainFiles, original, log);

    double peakMb = 0;
    {
        const std::string command = shellQuoted(fs::canonical("/proc/self/exe")) + " --measure-memory " +
                                    shellQuoted(folder) + " " + shellQuoted(call);
        std::FILE* child = popen(command.c_str(), "r");
        if (!child || std::fscanf(child, "%lf", &peakMb) != 1) peakMb = -1;
        if (child) pclose(child);
    }
    restoreLog(plainFiles, original, log);

    std::printf("| operation | Pelmar | baseline | ratio | note |\n| --- | --- | --- | --- | --- |\n");
    const Row* worst = nullptr;
    for (const Row& row : rows) {
        if (row.baseline) {
            std::printf("| %s | %.3f s | %.3f s | %.2f | %s |\n", row.operation.c_str(), row.pelmar, *row.baseline,
                        row.pelmar / *row.baseline, row.note.c_str());
            if (!worst || row.pelmar / *row.baseline > worst->pelmar / *worst->baseline) worst = &row;
        } else {
            // A poll that reads nothing takes microseconds.
            if (row.pelmar < 0.001) {
                std::printf("| %s | %.1f us | - | - | %s |\n", row.operation.c_str(), row.pelmar * 1e6,
                            row.note.c_str());
            } else {
                std::printf("| %s | %.3f s | - | - | %s |\n", row.operation.c_str(), row.pelmar, row.note.c_str());
            }
        }
    }
    std::printf("| peak resident memory | %.1f MB | log %.1f MB | %.2f | start-up, search and save |\n", peakMb,
                static_cast<double>(logBytes) / 1e6, peakMb * 1048576.0 / static_cast<double>(logBytes));
    if (messages.shown > 0) std::printf("\n%d message box(es) were shown: see above\n", messages.shown);
    std::printf("\nworst ratio: %.2f (%s)\n", worst->pelmar / *worst->baseline, worst->operation.c_str());
    return 0;
}
