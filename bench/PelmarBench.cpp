// pelmar_bench: Pelmar's operations on big generated logs, each next to a baseline run by
// standard tools and to the floor of what the machine needs for the same work, all three on
// the same file in the same run. Prints the fastest, median and slowest run of each side,
// both ratios of the medians per row and, last, the worst ratio to a baseline and the worst
// ratio to a floor.
// Usage: pelmar_bench [--lines N[,N...]] [--runs R] [--folder DIR] [--only GROUP[,GROUP...]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "BenchLog.h"
#include "Rows.h"
#include "platform/Memory.h"

namespace fs = std::filesystem;
using namespace pelmar::bench;

namespace {

// The groups of rows, in the order they run on each log, by the names --only takes.
struct NamedGroup {
    std::string_view name;
    RowGroup rows;
};
constexpr NamedGroup kRowGroups[] = {
    {"start-up", startUpRows}, {"poll", pollRows},  {"save", saveRows},     {"worklist", worklistRows},
    {"award", awardRows},      {"cards", cardRows}, {"memory", memoryRows},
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

// The three times in the unit that suits the median.
std::string spreadText(const Spread& s) {
    double scale = 1;
    const char* unit = "s";
    const char* format = "%.3f";
    if (s.median < 1e-4) {
        scale = 1e6, unit = "us", format = "%.1f";
    } else if (s.median < 0.01) {
        scale = 1e3, unit = "ms", format = "%.2f";
    } else if (s.median < 1) {
        scale = 1e3, unit = "ms", format = "%.1f";
    }
    std::string out;
    for (double t : {s.min, s.median, s.max}) {
        char text[32];
        std::snprintf(text, sizeof text, format, t * scale);
        out += (out.empty() ? "" : " / ") + std::string(text);
    }
    return out + " " + unit;
}

std::string megabytes(double mb) { return mb < 0 ? std::string("FAILED") : ratioText(mb) + " MB"; }

}  // namespace

std::string pelmar::bench::ratioText(double ratio) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

int main(int argc, char** argv) {
    pelmar::keepBigBlocksApart();
    if (argc == 4 && std::string_view(argv[1]) == "--measure-memory") return measureMemory(argv[2], argv[3]);
    std::vector<std::uint64_t> sizes = {1000000, 5000000};
    int runs = 5;
    fs::path folder = fs::temp_directory_path() / "pelmar-bench";
    std::string only;  // the groups to run, between commas; empty: all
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
        } else if (a == "--only") {
            only = "," + std::string(argv[i + 1]) + ",";
        } else {
            std::fprintf(stderr, "usage: %s [--lines N[,N...]] [--runs R] [--folder DIR] [--only GROUP[,GROUP...]]\n",
                         argv[0]);
            return 2;
        }
    }

    std::vector<Row> rows;
    std::string logs;
    for (std::uint64_t lines : sizes) {
        BenchLog bench(folder / std::to_string(lines), lines, runs);
        for (const NamedGroup& group : kRowGroups) {
            if (only.empty() || only.find("," + std::string(group.name) + ",") != std::string::npos) {
                group.rows(bench, rows);
            }
        }
        char text[96];
        std::snprintf(text, sizeof text, "%s%s lines (%.1f MB)", logs.empty() ? "" : ", ", withCommas(lines).c_str(),
                      static_cast<double>(bench.bytes) / 1e6);
        logs += text;
    }

    std::printf("logs: %s in %s; each time the fastest / median / slowest of %d runs, the ratios of the medians\n\n",
                logs.c_str(), folder.string().c_str(), runs);
    std::printf("| operation | Pelmar | baseline | ratio | floor | floor ratio | note |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
    const Row* worst = nullptr;
    const Row* worstFloor = nullptr;
    auto of = [](const Row& row, const std::optional<Spread>& other) { return row.pelmar.median / other->median; };
    for (const Row& row : rows) {
        const std::string ours = row.memory ? megabytes(row.pelmar.median) : spreadText(row.pelmar);
        std::string base = "-", baseRatio = "-", floor = "-", floorRatio = "-";
        if (row.baseline) {
            base = row.memory ? megabytes(row.baseline->median) : spreadText(*row.baseline);
            baseRatio = ratioText(of(row, row.baseline));
            if (!row.memory && (!worst || of(row, row.baseline) > of(*worst, worst->baseline))) worst = &row;
        }
        if (row.floor) {
            floor = spreadText(*row.floor);
            floorRatio = ratioText(of(row, row.floor));
            if (!worstFloor || of(row, row.floor) > of(*worstFloor, worstFloor->floor)) worstFloor = &row;
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", row.operation.c_str(), ours.c_str(), base.c_str(),
                    baseRatio.c_str(), floor.c_str(), floorRatio.c_str(), row.note.c_str());
    }
    if (worst) std::printf("\nworst ratio: %.2f (%s)\n", of(*worst, worst->baseline), worst->operation.c_str());
    if (worstFloor) {
        std::printf("worst floor ratio: %.2f (%s)\n", of(*worstFloor, worstFloor->floor),
                    worstFloor->operation.c_str());
    }
    return 0;
}
