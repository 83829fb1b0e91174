#include "search/engine/LogPass.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/Names.h"
#include "platform/LineReader.h"
#include "platform/Threads.h"
#include "search/engine/CallMatcher.h"
#include "search/engine/CallScanner.h"

namespace pelmar {

namespace {

// At most `size` bytes of a file from where it stands; without a size, up to its end.
class PartInput : public InputFile {
public:
    PartInput(InputFile& input, std::optional<std::uint64_t> size) : input_(input), left_(size) {}
    long long read(char* buffer, std::size_t size) override {
        if (left_) size = static_cast<std::size_t>(std::min<std::uint64_t>(size, *left_));
        if (size == 0) return 0;
        const long long n = input_.read(buffer, size);
        if (n > 0 && left_) *left_ -= static_cast<std::uint64_t>(n);
        return n;
    }
    std::string error() const override { return input_.error(); }

private:
    InputFile& input_;
    std::optional<std::uint64_t> left_;
};

// The first line start at or after `from` (above 0): just past the first CR at or after
// from - 1 and the LF that may follow it. None when no CR follows, and on failure.
std::optional<std::uint64_t> lineStartFrom(InputFile& input, std::uint64_t from) {
    if (!input.seek(from - 1)) return std::nullopt;
    char block[4096];
    std::uint64_t at = from - 1;  // the place of block[0]
    bool afterCr = false;
    for (;;) {
        const long long n = input.read(block, sizeof block);
        if (n < 0) return std::nullopt;
        if (n == 0) return afterCr ? std::optional(at) : std::nullopt;
        for (long long i = 0; i < n; ++i) {
            if (afterCr)
                return block[i] == '\n' ? at + static_cast<std::uint64_t>(i) + 1 : at + static_cast<std::uint64_t>(i);
            afterCr = block[i] == '\r';
        }
        at += static_cast<std::uint64_t>(n);
    }
}

// One part of the log and what reading it from callmatch 0 gave.
struct Part {
    std::uint64_t begin = 0;
    std::optional<std::uint64_t> size;  // none: up to the end of the file
    std::unique_ptr<InputFile> input;
    bool ran = false;
    std::string calls;  // the calls that begin with the text, one after another
    std::vector<std::size_t> callEnds;
    SortedCalls list;  // or the same calls in a list
    CallsSeen seen;
    std::vector<std::pair<std::int32_t, std::string>> found;  // line number in the part, line
    std::int32_t callmatch = 0;
    std::int32_t lines = 0;
    std::string lastLine;
    bool failed = false;
    std::string error;
};

enum class Calls { None, OneByOne, InLists };

void notice(CallsSeen& seen, std::string_view call) {
    if (++seen.count == 1) {
        seen.first.assign(call);
    } else if (seen.oneCall && call != seen.first) {
        seen.oneCall = false;
    }
}

// The summary of calls seen in two stretches, one after the other.
void addUp(CallsSeen& seen, const CallsSeen& later) {
    if (later.count == 0) return;
    if (seen.count == 0) {
        seen = later;
        return;
    }
    seen.oneCall = seen.oneCall && later.oneCall && later.first == seen.first;
    seen.count += later.count;
}

void readPart(Part& part, const QsoFilters& filters, std::string_view text, Calls calls) noexcept {
    try {
        if (!part.input->seek(part.begin)) return;
        PartInput input(*part.input, part.size);
        CallScanner scanner(input, text, INT32_MAX);
        std::function<void(std::string_view)> onPrefix;
        if (calls == Calls::OneByOne) {
            onPrefix = [&part](std::string_view call) {
                part.calls.append(call);
                part.callEnds.push_back(part.calls.size());
            };
        } else if (calls == Calls::InLists) {
            onPrefix = [&part](std::string_view call) {
                part.list.add(call);
                notice(part.seen, call);
            };
        }
        part.callmatch =
            scanCalls(scanner, filters, text, 0, onPrefix, [&part](std::int32_t lineno, std::string_view line) {
                part.found.emplace_back(lineno, std::string(line));
            });
        part.lines = scanner.linesRead();
        part.lastLine = scanner.lastLine();
        part.failed = scanner.failed();
        if (part.failed) part.error = scanner.error();
        part.list.sort();  // here, at the same time as the other parts
        part.ran = true;
    } catch (...) {
        // Out of memory, most likely: the pass goes again in one go.
        part.ran = false;
        part.calls = {};
        part.callEnds = {};
        part.list.clear();
        part.found = {};
    }
}

// Whether a line of the part passes the filters; none when the part cannot be read again.
std::optional<bool> anyLinePasses(Part& part, const QsoFilters& filters) {
    if (filters.band == kAllBands && filters.mode == kAllModes) return part.lines > 0;
    if (!part.input->seek(part.begin)) return std::nullopt;
    PartInput input(*part.input, part.size);
    LineReader reader(input);
    std::string_view line;
    for (std::int32_t n = 0; n < part.lines && reader.next(line); ++n) {
        if (filters.pass(line)) return true;
    }
    if (reader.failed()) return std::nullopt;
    return false;
}

PassOutcome passInOneGo(Files& files, const fs::path& log, const QsoFilters& filters, std::string_view text,
                        std::int32_t callmatch, std::int32_t lineLimit,
                        const std::function<void(std::string_view)>& onPrefix,
                        const std::function<void(std::int32_t, std::string_view)>& onFound) {
    PassOutcome out;
    auto input = files.openRead(log, &out.error);
    if (!input) return out;
    out.opened = true;
    CallScanner scanner(*input, text, lineLimit);
    out.callmatch = scanCalls(scanner, filters, text, callmatch, onPrefix, onFound);
    out.linesRead = scanner.linesRead();
    out.lastLine = scanner.lastLine();
    out.failed = scanner.failed();
    if (out.failed) out.error = scanner.error();
    return out;
}

int partsFor(std::uint64_t logSize, const PassPlan& plan) {
    const auto threads = static_cast<std::uint64_t>(plan.maxParts > 0 ? plan.maxParts : threadsToUse());
    return static_cast<int>(std::min(logSize / std::max<std::uint64_t>(plan.minPartBytes, 1), threads));
}

}  // namespace

std::int32_t scanCalls(CallScanner& scanner, const QsoFilters& filters, std::string_view text, std::int32_t callmatch,
                       const std::function<void(std::string_view call)>& onPrefix,
                       const std::function<void(std::int32_t lineno, std::string_view line)>& onFound) {
    const CallMatcher matcher(text);
    // Only exact matches come back from nextMatch; the other calls go straight to onPrefix,
    // or are not looked for at all.
    if (onPrefix) {
        scanner.handPrefixesTo(&onPrefix);
    } else {
        scanner.onlyExact();
    }
    for (;;) {
        if (callmatch == 1) {
            std::string_view line;
            if (!scanner.nextLine(line)) break;
            if (onPrefix) {
                if (auto call = matcher.prefixOf(line)) onPrefix(*call);
            }
            if (!filters.pass(line)) continue;
            callmatch = matcher.equals(line) ? 1 : 0;
            if (callmatch == 1) onFound(scanner.linesRead(), line);
        } else {
            CallScanner::Match match;
            if (!scanner.nextMatch(match)) break;
            if (onPrefix) onPrefix(match.call);  // the sink has had all but the exact ones
            if (match.exact && filters.pass(match.line)) {
                callmatch = 1;
                onFound(match.number, match.line);
            }
        }
    }
    return callmatch;
}

PassOutcome passOverLog(Files& files, const fs::path& log, std::uint64_t logSize, const QsoFilters& filters,
                        std::string_view text, std::int32_t callmatch, std::int32_t lineLimit,
                        const PassHandlers& handlers, const PassPlan& plan) {
    const auto& onPrefix = handlers.onPrefix;
    const auto& onFound = handlers.onFound;
    const Calls calls = !onPrefix ? Calls::None : handlers.onCallLists ? Calls::InLists : Calls::OneByOne;
    auto inOneGo = [&] { return passInOneGo(files, log, filters, text, callmatch, lineLimit, onPrefix, onFound); };
    const int count = partsFor(logSize, plan);
    if (count < 2 || lineLimit <= 0) return inOneGo();

    // Cut at line starts, so that each part holds whole lines.
    std::vector<Part> parts(static_cast<std::size_t>(count));
    for (Part& part : parts) {
        part.input = files.openRead(log, nullptr);
        if (!part.input) return inOneGo();  // which says why
    }
    std::vector<std::uint64_t> begins = {0};
    for (int k = 1; k < count; ++k) {
        const auto start = lineStartFrom(*parts[static_cast<std::size_t>(k)].input,
                                         logSize * static_cast<unsigned>(k) / static_cast<unsigned>(count));
        if (start && *start > begins.back() && *start < logSize) begins.push_back(*start);
    }
    if (begins.size() < 2) return inOneGo();
    parts.resize(begins.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k].begin = begins[k];
        if (k + 1 < parts.size()) parts[k].size = begins[k + 1] - begins[k];
    }

    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < parts.size(); ++k) {
        try {
            threads.emplace_back(readPart, std::ref(parts[k]), std::cref(filters), text, calls);
        } catch (...) {
            readPart(parts[k], filters, text, calls);  // no thread to be had: here, then
        }
    }
    readPart(parts[0], filters, text, calls);
    for (std::thread& t : threads) t.join();
    if (!std::all_of(parts.begin(), parts.end(), [](const Part& p) { return p.ran; })) return inOneGo();

    // callmatch before each part. A part changes it only at a line that passes the filters,
    // and from its first such line on it runs as it ran from 0: so after the part callmatch
    // is what the part left, unless the part left 0 and no line of it passes.
    std::vector<std::int32_t> before;
    std::int32_t state = callmatch;
    std::int64_t lines = 0;
    std::size_t whole = 0;  // parts taken whole, from the first
    bool cut = false;       // the line limit falls inside parts[whole]
    while (whole < parts.size()) {
        Part& part = parts[whole];
        before.push_back(state);
        if (lines + part.lines > lineLimit) {
            cut = true;
            break;
        }
        if (part.callmatch == 1) {
            state = 1;
        } else if (state == 1) {
            const auto passes = anyLinePasses(part, filters);
            if (!passes) return inOneGo();
            if (*passes) state = 0;
        }
        lines += part.lines;
        ++whole;
        if (part.failed || lines == lineLimit) break;  // nothing after it is read
    }

    PassOutcome out;
    out.opened = true;
    std::int32_t base = 0;
    for (std::size_t k = 0; k < whole; ++k) {
        Part& part = parts[k];
        if (calls == Calls::OneByOne) {
            std::size_t from = 0;
            for (std::size_t end : part.callEnds) {
                onPrefix(std::string_view(part.calls).substr(from, end - from));
                from = end;
            }
        }
        for (const auto& [lineno, line] : part.found) onFound(base + lineno, line);
        base += part.lines;
        if (part.lines > 0) out.lastLine = std::move(part.lastLine);
        if (part.failed) {
            out.failed = true;
            out.error = part.error;
        }
    }
    if (cut) {
        // Read again up to the limit, from the real state.
        Part& part = parts[whole];
        part.list.clear();
        part.seen = {};
        std::function<void(std::string_view)> onCall = onPrefix;
        if (calls == Calls::InLists) {
            onCall = [&part](std::string_view call) {
                part.list.add(call);
                notice(part.seen, call);
            };
        }
        if (part.input->seek(part.begin)) {
            PartInput input(*part.input, part.size);
            CallScanner scanner(input, text, lineLimit - base);
            state = scanCalls(scanner, filters, text, before[whole], onCall,
                              [&](std::int32_t lineno, std::string_view line) { onFound(base + lineno, line); });
            if (scanner.linesRead() > 0) out.lastLine = scanner.lastLine();
            base += scanner.linesRead();
            out.failed = scanner.failed();
            if (out.failed) out.error = scanner.error();
            part.list.sort();
        } else {
            out.failed = true;
            out.error = part.input->error();
        }
    }
    if (calls == Calls::InLists) {
        std::vector<SortedCalls> lists;
        CallsSeen seen;
        for (std::size_t k = 0; k < whole + (cut ? 1 : 0); ++k) {
            addUp(seen, parts[k].seen);
            lists.push_back(std::move(parts[k].list));
        }
        handlers.onCallLists(lists, seen);
    }
    out.callmatch = state;
    out.linesRead = base;
    return out;
}

}  // namespace pelmar
