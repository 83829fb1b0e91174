// pelmar_soak: long runs of the save on a large log with other processes at work, for the
// figures a unit test cannot afford (scripts/soak). Linux only.
//
//   pelmar_soak --folder DIR [--mb 100] [--saves 100] [--kills 100] [--rounds 20]
//               [--seek-mb 12] [--seek-rounds 100] [--seek-only 1]
//
// 1. Saves while a logging program appends a line every 300 ms, then every 10 ms: how many
//    went through on the first press, and whether every host line stands behind the text.
// 2. Saves killed at a random moment, the logging program appending some lines before the
//    next start: how many ended exactly as the old or the new text followed by those lines.
// 3. Two windows saving at the same time, round after round: whether every stamp landed.
// 4. Saves and their undos while a logging program appends by seeking to the log's end and
//    writing there (as Wine's do), every millisecond and every 10 ms, on a log of its own
//    size: lines lost, zero bytes left, and the outcomes that were not a save.
// Every save and undo is handed the index of the log's lines that a window keeps from its
// loading and each save (core/LineIndex.h), so it reads the log from near its first edit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "logfiles/engine/Crc32c.h"
#include "logfiles/engine/SaveEngine.h"
#include "platform/Files.h"
#include "testing/LineIndexOf.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace pelmar;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kStamp = "20050314";

// Line n of the generated log, without its line end; fields 5 and 6 are empty.
std::string logLine(std::uint64_t n) {
    using U = unsigned long long;
    const U i = n;
    char text[160];
    std::snprintf(text, sizeof text,
                  "DL0AA;K%lluAB;2005%02llu%02llu%04llu;599;;;%llu;;;CW;599;soak line %llu of the log;", i, 1 + i % 12,
                  1 + i % 28, i % 2400, 1800000 + (i * 7919) % 28000000, i);
    return text;
}

// The line with the stamp in field 5 (which follows "599;") or in field 6.
std::string stamped(const std::string& line, int field = 5) {
    const std::size_t at = line.find(";;") + (field == 5 ? 1 : 2);
    return line.substr(0, at) + std::string(kStamp) + line.substr(at);
}

std::string hostLine(const std::string& who, std::uint64_t n) {
    return "DL0AA;" + who + std::to_string(n) + ";200503141500;599;;;7074000;;;FT8;\r\n";
}

void fail(const std::string& what) {
    std::fprintf(stderr, "pelmar_soak: %s\n", what.c_str());
    std::exit(1);
}

std::string readAll(const fs::path& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

void writeAll(const fs::path& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        fail("cannot write " + path.string());
    }
}

// The log as written: its text, and where each line begins.
struct Log {
    std::vector<std::string> lines;
    std::string text() const {
        std::string t;
        for (const auto& l : lines) t += l + "\r\n";
        return t;
    }
};

Log makeLog(std::uint64_t megabytes) {
    Log log;
    std::uint64_t size = 0;
    for (std::uint64_t n = 0; size < megabytes * 1000000; ++n) {
        log.lines.push_back(logLine(n));
        size += log.lines.back().size() + 2;
    }
    return log;
}

// A process of this program doing one part: argv[1] is "--child", then the part's words.
pid_t spawnSelf(const std::vector<std::string>& words, int* readEnd = nullptr) {
    std::vector<std::string> all = {"/proc/self/exe", "--child"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& w : all) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (readEnd) {
        if (pipe(pipeFds) != 0) fail("pipe");
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) fail("spawn");
    posix_spawn_file_actions_destroy(&actions);
    if (readEnd) {
        close(pipeFds[1]);
        *readEnd = pipeFds[0];
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

// --- the children -----------------------------------------------------------------------------

// The logging program: appends a line every `ms` milliseconds, each in one write, until the
// file "stop" appears; then writes how many into "count".
int hostChild(const fs::path& folder, int ms) {
    int fd = ::open((folder / "MixW2.log").c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return 5;
    std::uint64_t n = 0;
    while (!fs::exists(folder / "stop")) {
        const std::string line = hostLine("HOST", n++);
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 6;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    writeAll(folder / "count", std::to_string(n));
    return 0;
}

// The same, but appending as a program without an append mode does: it seeks to the end it
// finds, then writes there.
int seekingHostChild(const fs::path& folder, int ms) {
    int fd = ::open((folder / "MixW2.log").c_str(), O_WRONLY);
    if (fd < 0) return 5;
    std::uint64_t n = 0;
    while (!fs::exists(folder / "stop")) {
        const std::string line = hostLine("SEEK", n++);
        if (::lseek(fd, 0, SEEK_END) < 0) return 6;
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 6;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    writeAll(folder / "count", std::to_string(n));
    return 0;
}

// The index of the log's lines that its loading would make, as every window has one.
LineIndex indexOf(const fs::path& log) { return testing::lineIndexOf(readAll(log), LineIndex::kStride); }

// One save of two stamps, told to start by the parent: says "go" on its output just before.
int saveChild(const fs::path& folder, std::int64_t a, std::int64_t b) {
    Files files;
    const LineIndex index = indexOf(folder / "MixW2.log");
    const SaveResult r = saveEdits(files, folder, "MixW2.log",
                                   {{a, logLine(static_cast<std::uint64_t>(a - 1)), true, false},
                                    {b, logLine(static_cast<std::uint64_t>(b - 1)), false, true}},
                                   kStamp, &index);
    return r.outcome == SaveOutcome::Saved ? 0 : 7;
}

// A window stamping its own lines, one save a round, from the file "go" on.
int windowChild(const fs::path& folder, int window, int rounds, std::uint64_t lines) {
    while (!fs::exists(folder / "go")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Files files;
    LineIndex index = indexOf(folder / "MixW2.log");
    for (int r = 0; r < rounds; ++r) {
        const std::int64_t n = static_cast<std::int64_t>((lines / (2 * rounds + 2)) * (2 * r + 1 + window));
        for (int attempt = 0;; ++attempt) {
            SaveResult res = saveEdits(files, folder, "MixW2.log",
                                       {{n, logLine(static_cast<std::uint64_t>(n - 1)), true, false}}, kStamp, &index);
            if (res.index) index = std::move(*res.index);
            if (res.outcome == SaveOutcome::Saved) break;
            if (res.outcome != SaveOutcome::Busy || attempt > 20) return 8;
        }
    }
    return 0;
}

// --- the runs ---------------------------------------------------------------------------------

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void withAppendingHost(const fs::path& folder, const Log& original, int ms, int saves) {
    writeAll(folder / "MixW2.log", original.text());
    fs::remove(folder / "stop");
    fs::remove(folder / "count");
    const pid_t host = spawnSelf({"host", folder.string(), std::to_string(ms)});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Files files;
    Log expected = original;
    int firstPress = 0;
    LineIndex index = testing::lineIndexOf(original.text(), LineIndex::kStride);
    const auto start = Clock::now();
    const std::uint64_t step = original.lines.size() / static_cast<std::uint64_t>(saves + 1);
    for (int s = 0; s < saves; ++s) {
        const std::uint64_t i = step * static_cast<std::uint64_t>(s + 1);
        SaveResult r = saveEdits(files, folder, "MixW2.log",
                                 {{static_cast<std::int64_t>(i + 1), original.lines[i], true, false}}, kStamp, &index);
        if (r.index) index = std::move(*r.index);
        if (r.outcome == SaveOutcome::Saved) {
            ++firstPress;
            expected.lines[i] = stamped(original.lines[i]);
        }
    }
    const double took = seconds(Clock::now() - start);
    writeAll(folder / "stop", "");
    if (waitFor(host) != 0) fail("the appending host failed");
    const std::uint64_t count = std::stoull(readAll(folder / "count"));
    std::string text = expected.text();
    for (std::uint64_t n = 0; n < count; ++n) text += hostLine("HOST", n);
    const bool kept = readAll(folder / "MixW2.log") == text;
    std::printf(
        "host appending every %d ms: %d of %d saves went through on the first press (%.2f s each); "
        "%llu host lines, %s\n",
        ms, firstPress, saves, took / saves, static_cast<unsigned long long>(count),
        kept ? "every one whole and in order behind the text" : "SOME LOST OR DAMAGED");
}

void killedSaves(const fs::path& folder, const Log& original, int kills) {
    const std::string oldText = original.text();
    const std::uint64_t a = original.lines.size() / 2, b = original.lines.size() * 3 / 4;
    Log saved = original;
    saved.lines[a] = stamped(original.lines[a]);
    saved.lines[b] = stamped(original.lines[b], 6);
    const std::string newText = saved.text();

    // How long a whole save takes, to kill within it.
    writeAll(folder / "MixW2.log", oldText);
    const auto t0 = Clock::now();
    if (waitFor(spawnSelf({"save", folder.string(), std::to_string(a + 1), std::to_string(b + 1)})) != 0) {
        fail("a save failed");
    }
    const double whole = seconds(Clock::now() - t0);
    if (readAll(folder / "MixW2.log") != newText) fail("a save did not give the new text");

    std::mt19937_64 random(2005);
    int exact = 0, oldSeen = 0, newSeen = 0, killedDuring = 0, hostLines = 0;
    for (int k = 0; k < kills; ++k) {
        writeAll(folder / "MixW2.log", oldText);
        fs::remove(folder / "temp.dat");
        fs::remove(folder / "temp.dat.pending");
        const pid_t child = spawnSelf({"save", folder.string(), std::to_string(a + 1), std::to_string(b + 1)});
        std::this_thread::sleep_for(
            std::chrono::duration<double>(whole * 1.2 * std::uniform_real_distribution<>(0, 1)(random)));
        kill(child, SIGKILL);
        const int status = waitFor(child);
        killedDuring += WIFSIGNALED(status);
        std::string host;
        const int lines = static_cast<int>(random() % 6);
        {
            int fd = ::open((folder / "MixW2.log").c_str(), O_WRONLY | O_APPEND);
            for (int i = 0; i < lines; ++i) {
                const std::string l = hostLine("AFTER", static_cast<std::uint64_t>(k * 10 + i));
                if (::write(fd, l.data(), l.size()) != static_cast<ssize_t>(l.size())) fail("host append");
                host += l;
            }
            ::close(fd);
        }
        hostLines += lines;
        Files files;
        const RecoveryResult r = finishPendingSave(files, folder);
        const std::string now = readAll(folder / "MixW2.log");
        const bool isOld = now == oldText + host, isNew = now == newText + host;
        if ((isOld || isNew) && r.outcome != Recovery::Unfinished && !fs::exists(folder / "temp.dat.pending")) ++exact;
        oldSeen += isOld;
        newSeen += isNew;
    }
    std::printf(
        "saves killed at a random moment (%d of %d while saving, %.2f s a whole save), %d host lines "
        "appended before the restarts: %d of %d ended exactly right (%d old, %d new, followed by the host's "
        "lines)\n",
        killedDuring, kills, whole, hostLines, exact, kills, oldSeen, newSeen);
}

const char* outcomeName(SaveOutcome o) {
    switch (o) {
        case SaveOutcome::Saved: return "saved";
        case SaveOutcome::Stopped: return "stopped";
        case SaveOutcome::LeftAsItWas: return "left as it was";
        case SaveOutcome::Pending: return "pending";
        case SaveOutcome::Blocked: return "blocked";
        case SaveOutcome::Busy: return "busy";
    }
    return "?";
}

void withSeekingHost(const fs::path& folder, const Log& original, int ms, int rounds) {
    writeAll(folder / "MixW2.log", original.text());
    fs::remove(folder / "stop");
    fs::remove(folder / "count");
    fs::remove(folder / "temp.dat.pending");
    const pid_t host = spawnSelf({"seeking-host", folder.string(), std::to_string(ms)});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Files files;
    Log expected = original;
    std::map<std::string, int> saveOutcomes, undoOutcomes;
    LineIndex index = testing::lineIndexOf(original.text(), LineIndex::kStride);
    const std::uint64_t step = original.lines.size() / static_cast<std::uint64_t>(rounds + 1);
    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        const std::uint64_t i = step * static_cast<std::uint64_t>(r + 1);
        const auto line = static_cast<std::int64_t>(i + 1);
        SaveResult saved =
            saveEdits(files, folder, "MixW2.log", {{line, original.lines[i], true, false}}, kStamp, &index);
        if (saved.index) index = std::move(*saved.index);
        ++saveOutcomes[outcomeName(saved.outcome)];
        if (saved.outcome != SaveOutcome::Saved) continue;
        SaveResult undone =
            rewriteLines(files, folder, "MixW2.log", {{line, stamped(original.lines[i]), original.lines[i]}},
                         LineEnds::Kept, &index);
        if (undone.index) index = std::move(*undone.index);
        ++undoOutcomes[outcomeName(undone.outcome)];
        if (undone.outcome != SaveOutcome::Saved) expected.lines[i] = stamped(original.lines[i]);
    }
    const double took = seconds(Clock::now() - start);
    writeAll(folder / "stop", "");
    if (waitFor(host) != 0) fail("the seeking host failed");
    const std::uint64_t count = std::stoull(readAll(folder / "count"));
    const std::string now = readAll(folder / "MixW2.log");
    std::uint64_t zeros = 0, present = 0;
    for (char c : now) zeros += c == '\0';
    for (std::uint64_t n = 0; n < count; ++n) present += now.find(hostLine("SEEK", n)) != std::string::npos;
    // The log's own lines as the saves and undos left them, whatever the host's stand between.
    std::string own;
    for (std::size_t at = 0; at < now.size();) {
        const std::size_t end = now.find("\r\n", at);
        const std::string l = now.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at);
        if (l.find(";SEEK") == std::string::npos) own += l;
        at = end == std::string::npos ? now.size() : end + 2;
    }
    auto list = [](const std::map<std::string, int>& m) {
        std::string t;
        for (const auto& [k, v] : m) t += (t.empty() ? "" : ", ") + std::to_string(v) + " " + k;
        return t;
    };
    std::printf(
        "host seeking to the end and writing every %d ms, %d saves and their undos (%.2f s a pair): saves %s; "
        "undos %s; %llu of %llu host lines lost; %llu zero bytes left; the log's own lines %s\n",
        ms, rounds, took / rounds, list(saveOutcomes).c_str(), list(undoOutcomes).c_str(),
        static_cast<unsigned long long>(count - present), static_cast<unsigned long long>(count),
        static_cast<unsigned long long>(zeros),
        own.find('\0') == std::string::npos && own == expected.text() ? "as saved and undone" : "NOT AS EXPECTED");
}

void twoWindows(const fs::path& folder, const Log& original, int rounds) {
    writeAll(folder / "MixW2.log", original.text());
    fs::remove(folder / "go");
    const std::uint64_t lines = original.lines.size();
    const pid_t first = spawnSelf({"window", folder.string(), "0", std::to_string(rounds), std::to_string(lines)});
    const pid_t second = spawnSelf({"window", folder.string(), "1", std::to_string(rounds), std::to_string(lines)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    writeAll(folder / "go", "");
    const int a = waitFor(first), b = waitFor(second);
    const double took = seconds(Clock::now() - start);
    Log expected = original;
    for (int w = 0; w < 2; ++w) {
        for (int r = 0; r < rounds; ++r) {
            const std::uint64_t n =
                (lines / static_cast<std::uint64_t>(2 * rounds + 2)) * static_cast<std::uint64_t>(2 * r + 1 + w);
            expected.lines[n - 1] = stamped(original.lines[n - 1]);
        }
    }
    const bool same = readAll(folder / "MixW2.log") == expected.text();
    std::printf("two windows saving together, %d rounds each (%.1f s): %s\n", rounds, took,
                a == 0 && b == 0 && same ? "every stamp of both landed, nothing else changed" : "SOMETHING WAS LOST");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--child") {
        const fs::path folder = args.at(2);
        if (args[1] == "host") return hostChild(folder, std::stoi(args.at(3)));
        if (args[1] == "seeking-host") return seekingHostChild(folder, std::stoi(args.at(3)));
        if (args[1] == "save") return saveChild(folder, std::stoll(args.at(3)), std::stoll(args.at(4)));
        if (args[1] == "window") {
            return windowChild(folder, std::stoi(args.at(3)), std::stoi(args.at(4)), std::stoull(args.at(5)));
        }
        return 2;
    }
    fs::path folder;
    std::uint64_t mb = 100;
    int saves = 100, kills = 100, rounds = 20, seekRounds = 100;
    std::uint64_t seekMb = 12;
    bool seekOnly = false;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--folder") folder = args[i + 1];
        else if (args[i] == "--mb") mb = std::stoull(args[i + 1]);
        else if (args[i] == "--saves") saves = std::stoi(args[i + 1]);
        else if (args[i] == "--kills") kills = std::stoi(args[i + 1]);
        else if (args[i] == "--rounds") rounds = std::stoi(args[i + 1]);
        else if (args[i] == "--seek-rounds") seekRounds = std::stoi(args[i + 1]);
        else if (args[i] == "--seek-mb") seekMb = std::stoull(args[i + 1]);
        else if (args[i] == "--seek-only") seekOnly = args[i + 1] == "1";
        else fail("unknown argument " + args[i]);
    }
    if (folder.empty()) {
        fail(
            "usage: pelmar_soak --folder DIR [--mb 100] [--saves 100] [--kills 100] [--rounds 20] [--seek-mb 12] "
            "[--seek-rounds 100] [--seek-only 1]");
    }
    fs::create_directories(folder);
    {
        const Log small = makeLog(seekMb);
        std::printf("log for the seeking host: %llu lines, %.1f MB\n",
                    static_cast<unsigned long long>(small.lines.size()),
                    static_cast<double>(small.text().size()) / 1e6);
        withSeekingHost(folder, small, 1, seekRounds);
        withSeekingHost(folder, small, 10, seekRounds);
    }
    if (seekOnly) return 0;
    const Log log = makeLog(mb);
    std::printf("log: %llu lines, %.1f MB\n", static_cast<unsigned long long>(log.lines.size()),
                static_cast<double>(log.text().size()) / 1e6);
    withAppendingHost(folder, log, 300, saves);
    withAppendingHost(folder, log, 10, saves);
    killedSaves(folder, log, kills);
    twoWindows(folder, log, rounds);
    return 0;
}
