/*
 * Writes a made-up log that depends only on the line count and the seed. One Random stream drives
 * everything: for each QSO the clock moves on, then station, band, frequency, mode and QSL dates
 * are drawn, and the line goes out through a large stdio buffer. The draws are taken in a fixed
 * order, so adding, dropping or moving one changes the rest of the log and with it the figures
 * measured on it.
 */
#include "LogGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace pelmar::bench {

namespace {

// splitmix64: small, fast and the same everywhere, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state only steps by an odd constant and the mixing works on a copy, so any seed will do,
    // 0 included.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must not be 0. The remainder favours low values slightly, which does not show for the
    // small n used here.
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    // The top 53 bits, as many as a double holds exactly, scaled to 0 up to but not including 1.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 40> kPrefixes = {"DL", "DK", "DJ", "DO", "OE", "HB9", "F",  "G",  "M",  "ON",
                                                        "PA", "SP", "OK", "OM", "HA", "I",   "IK", "EA", "CT", "SM",
                                                        "OH", "LA", "OZ", "LY", "YL", "ES",  "UA", "UR", "W",  "K",
                                                        "N",  "VE", "JA", "VK", "ZL", "PY",  "LU", "ZS", "9A", "S5"};

struct BandPlan {
    std::uint32_t lowKhz;
    std::uint32_t highKhz;
    unsigned weight;
};
// The weights add up to 100, so they read as percentages, but generateLog sums them itself and
// they may be changed freely.
constexpr std::array<BandPlan, 12> kBands = {{{1810, 1990, 4},
                                              {3500, 3800, 10},
                                              {7000, 7200, 16},
                                              {10100, 10150, 6},
                                              {14000, 14350, 22},
                                              {18068, 18168, 6},
                                              {21000, 21450, 12},
                                              {24890, 24990, 4},
                                              {28000, 29700, 10},
                                              {50000, 52000, 5},
                                              {144000, 146000, 3},
                                              {430000, 440000, 2}}};
// FT8 stands twice to be drawn twice as often, for 2 QSOs in 8.
constexpr std::array<std::string_view, 8> kModes = {"SSB", "CW", "FT8", "FT8", "RTTY", "PSK31", "FM", "FT4"};
constexpr std::array<std::string_view, 12> kNames = {"Hans", "Peter", "Anna", "Marc",  "Jan", "Olga",
                                                     "Tom",  "Ivan",  "Karl", "Maria", "Ken", ""};
// Indexed with a literal 8 below, so the table must not get shorter. The empty entry leaves the
// field blank in every eighth QSO.
constexpr std::array<std::string_view, 8> kPlaces = {"Berlin JO62QM", "Wien JN88EF",   "Lyon JN25JS",  "Leeds IO93FT",
                                                     "Tokyo PM95UQ",  "Austin EM10CG", "Perth OF78WB", ""};

// A call sign made from a number, different for different numbers.
std::string callOf(std::uint64_t n) {
    // Takes n apart by remainders: prefix, digit, then letters, lowest first. 40000 gives DL, 0,
    // then 100 as W and D: DL0WD.
    std::string call(kPrefixes[n % kPrefixes.size()]);
    n /= kPrefixes.size();
    // A prefix that already ends in a digit, such as HB9, gets no second one.
    if (!std::isdigit(static_cast<unsigned char>(call.back()))) call += static_cast<char>('0' + n % 10);
    n /= 10;
    // Runs at least once, so a call has a letter even when nothing is left of n.
    do {
        call += static_cast<char>('A' + n % 26);
        n /= 26;
    } while (n > 0);
    return call;
}

struct Moment {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
    // Expects minutes of 0 or more. From 23:50 on 28 December 2000, 15 minutes lead to 00:05 on 1
    // January 2001. Short logs take steps of several months, hence the loop over the days.
    void advance(int minutes) {
        minute += minutes;
        hour += minute / 60;
        minute %= 60;
        day += hour / 24;
        hour %= 24;
        while (day > 28) {  // every month has 28 days here: dates stay valid and ordered
            day -= 28;
            if (++month > 12) month = 1, ++year;
        }
    }
};

}  // namespace

bool generateLog(const std::filesystem::path& path, std::uint64_t lines, std::uint64_t seed, std::string* reason) {
    Random random(seed);
    // Regular stations with Zipf-like weights: the first few are worked hundreds of times.
    const std::size_t regulars = 50000;
    std::vector<double> cumulative(regulars);
    double sum = 0;
    // Running sums turn the weights into a table that can be searched. The first regular has 1/200
    // of a sum near 5.53, about 0.09%, or some 500 QSOs in a million lines.
    for (std::size_t i = 0; i < regulars; ++i) cumulative[i] = sum += 1.0 / static_cast<double>(i + 200);
    unsigned bandWeights = 0;
    for (const auto& b : kBands) bandWeights += b.weight;

    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    if (!out) {
        if (reason) *reason = std::strerror(errno);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    // Must come before the first write, and the buffer must outlive the stream, which is closed
    // before each later return.
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    Moment at;
    std::uint64_t onceWorked = 1000000;  // numbers above the regulars' for one-off stations
    char line[256];
    for (std::uint64_t i = 0; i < lines; ++i) {
        // About 25 years of operating, whatever the length of the log.
        at.advance(static_cast<int>(random.below(2 + 26000000 / (lines + 1))));
        std::string call;
        if (random.unit() < 0.45) {
            call = callOf(onceWorked++);
        } else {
            // pick does not exceed the last running sum, so the search always finds a station.
            const double pick = random.unit() * sum;
            const auto station = static_cast<std::uint64_t>(
                std::lower_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
            // The factor gives neighbouring regulars different prefixes; the 40000 leaves enough
            // of the number for at least two letters.
            call = callOf(station * 7919 + 40000);
        }
        // Subtracts weights until the rest falls inside one: 35 less 4, 10 and 16 leaves 5, below
        // 6, so the 10100 kHz band. Since w starts below the total, the walk ends within the
        // table.
        unsigned w = static_cast<unsigned>(random.below(bandWeights));
        std::size_t band = 0;
        while (w >= kBands[band].weight) w -= kBands[band++].weight;
        const auto& plan = kBands[band];
        // Steps of 100 Hz that stay below the upper edge: 14074 kHz and 3 give 14074300.
        const std::uint64_t hz =
            (plan.lowKhz + random.below(plan.highKhz - plan.lowKhz)) * 1000ull + random.below(10) * 100ull;
        const std::string_view mode = kModes[random.below(kModes.size())];
        const bool phone = mode == "SSB" || mode == "FM";
        const char* rst = phone ? "59" : (mode.substr(0, 2) == "FT" ? "-07" : "599");
        // In a million lines the last 50,000 have both QSL fields empty, so pickInputs finds open
        // QSOs for its save at 96%.
        const bool old = i < lines - lines / 20;  // the newest QSOs have no cards yet
        char sent[48] = "", rcvd[48] = "";
        if (old && random.unit() < 0.6) std::snprintf(sent, sizeof sent, "%04d%02d%02d", at.year, at.month, at.day);
        if (old && random.unit() < 0.4) std::snprintf(rcvd, sizeof rcvd, "%04d%02d%02d", at.year, at.month, at.day);
        // The end time stops at minute 59 so that it needs no carry into the hour. snprintf
        // returns the full length even when it cuts, so line must stay larger than the longest
        // record.
        const int n = std::snprintf(
            line, sizeof line,
            "DL0PEL;%s;%04d%02d%02d%02d%02d;%04d%02d%02d%02d%02d;%s;%s;%llu;%s;%s;%.*s;%.*s;%.*s;%s;\r\n", call.c_str(),
            at.year, at.month, at.day, at.hour, at.minute, at.year, at.month, at.day, at.hour,
            std::min(59, at.minute + 2), sent, rcvd, static_cast<unsigned long long>(hz), rst, rst,
            static_cast<int>(mode.size()), mode.data(), static_cast<int>(kNames[i % kNames.size()].size()),
            kNames[i % kNames.size()].data(), static_cast<int>(kPlaces[i % 8].size()), kPlaces[i % 8].data(),
            random.unit() < 0.1 ? "contest, 100 W dipole" : "");
        std::fwrite(line, 1, static_cast<std::size_t>(n), out);
    }
    // The fwrite results are not looked at one by one: the stream's error flag stays set, so one
    // test here covers them all.
    const bool ok = std::fflush(out) == 0 && !std::ferror(out);
    // Saved now because fclose may overwrite errno.
    const int error = errno;
    // fclose stands first in the condition so that the stream is closed even when ok is false.
    if (std::fclose(out) != 0 || !ok) {
        if (reason) *reason = std::strerror(error);
        return false;
    }
    return true;
}

}  // namespace pelmar::bench
