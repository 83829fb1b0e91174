// pelmar_genlog FILE [LINES] [SEED]: writes a MixW2-style log for benchmarks and trials.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LogGenerator.h"

// Exits with 2 for a wrong argument count, 1 when the log cannot be written and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s FILE [LINES] [SEED]\n", argv[0]);
        return 2;
    }
    // The defaults, a million lines and seed 1, give the same log as BenchLog builds for 1,000,000
    // lines.
    const unsigned long long lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
    const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::string reason;
    if (!pelmar::bench::generateLog(argv[1], lines, seed, &reason)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    return 0;
}
