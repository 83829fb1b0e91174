#pragma once

// What the fuzz targets share beyond the test doubles: an output file in memory, a scratch
// folder on disk and the check that stops the run on a finding.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "testing/MemoryInput.h"

namespace pelmar::fuzzing {

// Names the check that failed, so that a finding's log says which promise broke.
// (clang 14 has no std::source_location; its builtins give the caller's place too.)
inline void check(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at %s:%d\n", file, line);
    std::abort();
}

using testing::MemoryInput;

class MemoryOutput : public OutputFile {
public:
    bool write(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    bool seek(std::uint64_t) override { return false; }
    bool truncate(std::uint64_t) override { return false; }
    bool sync() override { return true; }
    bool close() override { return true; }
    std::string error() const override { return {}; }
    std::string text;
};

// One folder for the whole run, below the temporary folder: scripts/fuzz points TMPDIR
// at a folder in memory and removes it afterwards (libFuzzer ends without running atexit).
inline const std::filesystem::path& scratchFolder(const char* target) {
    static const std::filesystem::path folder = [target] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / (std::string(target) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(out.good());
}

}  // namespace pelmar::fuzzing
