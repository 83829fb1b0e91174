/*
 * Finds a country file on disk and loads it. countrySources turns up to three folders into an
 * ordered list of candidate paths, and loadCountryFile walks that list until one is read in full
 * and parses. A candidate that does not exist is passed over silently; one that fails is noted and
 * the next is tried, so the order of the list decides which file wins.
 */
#include "awards/engine/CountrySources.h"

namespace pelmar {

namespace {

// The big files are some 300 KB; anything far larger is no country file.
constexpr std::uint64_t kLargestCountryFile = std::uint64_t{16} << 20;

// Appends to `bytes`, so the caller passes an empty string; on false it may hold part of the file.
bool readWhole(Files& files, const std::filesystem::path& path, std::string& bytes, FileStatus& status,
               std::string& reason) {
    auto input = files.openRead(path, &reason);
    if (!input) return false;
    status = input->status();
    char buffer[1 << 16];
    for (;;) {
        const long long n = input->read(buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            reason = input->error();
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        // Checked after each block, so at most 64 KiB beyond the limit is ever held.
        if (bytes.size() > kLargestCountryFile) {
            reason = "The file is larger than a country file can be (16 MiB).";
            return false;
        }
    }
}

}  // namespace

std::filesystem::path packagedCountryFolder() {
#ifdef _WIN32
    return {};
#else
    return "/usr/share/hamradio-files";
#endif
}

std::vector<CountrySource> countrySources(const std::filesystem::path& logFolder,
                                          const std::filesystem::path& programFolder,
                                          const std::filesystem::path& packagedFolder) {
    const std::vector<std::filesystem::path> folders = {logFolder, programFolder, packagedFolder};
    std::vector<CountrySource> sources;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (folders[i].empty()) continue;
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) {
            std::error_code ec;
            // The overload with `ec` does not throw: for folders it cannot examine it returns
            // false, and the two count as different.
            seen = seen || folders[j] == folders[i] || std::filesystem::equivalent(folders[j], folders[i], ec);
        }
        if (seen) continue;
        // The flag follows the position in the full list, so the program's folder is packaged even
        // when the log's folder is empty.
        sources.push_back({folders[i] / "cty.csv", CountryFormat::Csv, i > 0});
        sources.push_back({folders[i] / "cty.dat", CountryFormat::Dat, i > 0});
    }
    return sources;
}

CountryFileLoad loadCountryFile(Files& files, const std::vector<CountrySource>& sources) {
    CountryFileLoad load;
    for (const CountrySource& source : sources) {
        if (!files.status(source.path).exists) continue;
        std::string bytes;
        std::string reason;
        FileStatus status;
        if (!readWhole(files, source.path, bytes, status, reason)) {
            load.problems.push_back({source.path, reason, 0, false});
            continue;
        }
        CountryFileFault fault;
        // A failed parse leaves `countries` empty, so the next source can be parsed into the same
        // object.
        if (!load.countries.parse(bytes, source.format, &fault)) {
            load.problems.push_back({source.path, fault.what, fault.line, true});
            continue;
        }
        load.found = true;
        load.source = source;
        load.file = status;
        return load;
    }
    // `found` is still false here; with no problems either, none of the sources existed.
    return load;
}

}  // namespace pelmar
