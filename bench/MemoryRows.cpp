// Peak resident memory against the log's size: a process without a window that starts up,
// searches and saves, and the real window after the first letter of the most calls.
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchLog.h"
#include "PeakMemory.h"
#include "Rows.h"
#include "Shell.h"
#include "commands/Events.h"
#include "commands/StartUp.h"
#include "core/Context.h"
#include "logfiles/Save.h"
#include "search/Poll.h"

namespace pelmar::bench {

namespace fs = std::filesystem;

namespace {

// The peak resident memory in MB of a program that prints it last on its standard output;
// negative when it did not. What it says on its standard error is shown only then.
double peakOf(BenchLog& bench, const std::string& command) {
    const fs::path said = bench.scratch("peak.err");
    double mb = -1;
    std::FILE* child = popen((command + " 2>" + shellQuoted(said)).c_str(), "r");
    if (!child) return mb;
    for (double value; std::fscanf(child, "%lf", &value) == 1;) mb = value;
    if (pclose(child) != 0) mb = -1;
    if (mb < 0) shell("cat " + shellQuoted(said) + " >&2");
    return mb;
}

Row memoryRow(const BenchLog& bench, const std::string& operation, double mb, const std::string& note) {
    // The baseline column holds the log's size.
    const double logMb = static_cast<double>(bench.bytes) / 1e6;
    return {bench.label(operation), {mb, mb, mb}, Spread{logMb, logMb, logMb}, std::nullopt, note, true};
}

}  // namespace

int measureMemory(const fs::path& folder, const std::string& call) {
    SilentMessages messages;
    SystemClock clock;
    Files files;
    Context ctx(folder, messages, clock, files);
    connectSelectionHandlers(ctx);
    startUp(ctx);
    ctx.win.inputfield.text = call;
    Poll(ctx);
    for (int row = 0, ticked = 0; row < ctx.state.rowcount && ticked < 2; ++row) {
        if (ctx.win.QSLS[row].caption == "N") ctx.win.qslsflag[row].ticked = true, ++ticked;
    }
    Save_QSL_Marks(ctx);
    std::printf("%.1f\n", peakResidentMb());
    return 0;
}

void memoryRows(BenchLog& bench, std::vector<Row>& rows) {
    const fs::path self = fs::canonical("/proc/self/exe");
    bench.restore();
    bench.settle();
    const double headless = peakOf(bench, shellQuoted(self) + " --measure-memory " + shellQuoted(bench.folder) + " " +
                                              shellQuoted(bench.inputs().call));
    rows.push_back(memoryRow(bench, "peak resident memory, no window", headless,
                             "start-up, search and save in a fresh process; baseline: the log's size"));
    bench.restore();
    bench.settle();

    const fs::path window = self.parent_path() / "pelmar_window_peak";
    if (fs::exists(window)) {
        const double mb = peakOf(bench, "QT_QPA_PLATFORM=offscreen " + shellQuoted(window) + " " +
                                            shellQuoted(bench.folder) + " " + shellQuoted(bench.inputs().letter));
        rows.push_back(memoryRow(bench, "peak resident memory, the window", mb,
                                 "the main window on the offscreen platform, after the poll for " +
                                     bench.inputs().letter + " and the list laid out; baseline: the log's size"));
    } else {
        std::printf("no %s: the window's memory needs the build with Qt\n", window.string().c_str());
    }
    bench.restore();
    bench.settle();
}

}  // namespace pelmar::bench
