// The poll with a changed input (the "Selected" list, sorted as the window shows it, and the
// search), the same list filled in one thread, and the poll with an unchanged input.
#include <cstdint>
#include <limits>
#include <string>

#include "BenchLog.h"
#include "Floors.h"
#include "Rows.h"
#include "Shell.h"
#include "core/Context.h"
#include "search/Poll.h"
#include "search/engine/LogPass.h"

namespace pelmar::bench {

namespace {

// The baseline of every poll row: grep through a pipe, so that it reads the log to the end.
Side grepSide(const BenchLog& bench, const std::string& text) {
    return {nullptr, [&bench, text] {
                shell("grep -c -F -e " + shellQuoted(";" + text) + " " + shellQuoted(bench.log) + " | cat > /dev/null");
            }};
}

std::string trimmed(const std::string& caption) {
    const std::size_t first = caption.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : caption.substr(first);
}

}  // namespace

void pollRows(BenchLog& bench, std::vector<Row>& rows) {
    Context& ctx = bench.context();
    const Inputs& in = bench.inputs();
    const int threads = threadsOfThePoll();
    const std::string floorNote = "floor: " + std::to_string(threads) + " threads read the log and count its CRs";

    struct PollInput {
        std::string text;
        const char* why;
    };
    for (const PollInput& input :
         {PollInput{in.call, "a call from the middle"}, PollInput{in.letter, "a first letter: the longest list"},
          PollInput{in.digit, "a digit: it opens every date"}}) {
        int reads = 0;
        const auto t = bench.time({
            {[&] { bench.type(input.text); },
             [&] {
                 const int before = bench.files.reads;
                 Poll(ctx);
                 ctx.win.ListSel.item(0);
                 reads = bench.files.reads - before;
             }},
            grepSide(bench, input.text),
            {nullptr, [&] { readAndCountLines(bench.log, threads); }},
        });
        const std::string found = trimmed(ctx.win.anz.caption) + ", " + trimmed(ctx.win.userinfo.caption);
        const std::string parts =
            reads == 1 ? "read the log in one go" : "in " + std::to_string(reads) + " parts at once";
        rows.push_back({bench.label("poll " + input.text + " (" + found + ")"), t[0], t[1], t[2],
                        std::string(input.why) + "; " + parts + "; grep -c -F piped; " + floorNote});
    }

    // The same lists filled in one thread, as a log too small for parts is read: the pass
    // against a floor of one thread, and the list shown as the poll shows it while the log is
    // as it was loaded.
    for (const std::string& text : {in.call, in.letter, in.digit}) {
        const auto t = bench.time({
            {[&] { ctx.win.ListSel.clearKeepingMemory(); },  // as the poll empties it
             [&] {
                 PassHandlers handlers;
                 handlers.onFound = [](std::int32_t, std::string_view) {};
                 passOverLog(bench.files, bench.log, bench.bytes, {ctx.state.bandfilter, ctx.state.modefilter}, text, 0,
                             ctx.state.linecount, handlers, PassPlan{std::numeric_limits<std::uint64_t>::max(), 1});
                 ctx.win.ListSel.showItemsOf(ctx.win.callslist, text);
                 ctx.win.ListSel.item(0);
             }},
            grepSide(bench, text),
            {nullptr, [&] { readAndCountLines(bench.log, 1); }},
        });
        rows.push_back({bench.label("list fill " + text + ", one thread"), t[0], t[1], t[2],
                        "the poll's pass in one go and its list, " + std::to_string(ctx.win.ListSel.count()) +
                            " calls; grep -c -F piped; floor: one thread reads the log and counts its CRs"});
    }

    // An unchanged input must read no file.
    {
        const int before = bench.files.reads;
        const auto t = bench.time({{nullptr, [&] { Poll(ctx); }}});
        rows.push_back({bench.label("unchanged-input poll"), t[0], std::nullopt, std::nullopt,
                        bench.files.reads == before ? "reads no file" : "READ A FILE"});
    }
}

}  // namespace pelmar::bench
