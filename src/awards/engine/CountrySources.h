#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "awards/engine/CountryFile.h"
#include "platform/Files.h"

namespace pelmar {

// The folder where Debian's hamradio-files package puts the country files; none on Windows,
// where the zip's copy lies beside the program.
std::filesystem::path packagedCountryFolder();

// A place where a country file may lie.
struct CountrySource {
    std::filesystem::path path;
    CountryFormat format = CountryFormat::Csv;
    bool packaged = false;  // not the log's folder: the program's folder or the package's
};

// Where the country file is looked for, in order: cty.csv, then cty.dat, of the log's folder
// (where an operator drops the monthly update), then of the program's folder (the Windows
// zip's copy), then of the package's folder. An empty folder is left out, and a folder
// named twice is looked in once.
std::vector<CountrySource> countrySources(const std::filesystem::path& logFolder,
                                          const std::filesystem::path& programFolder,
                                          const std::filesystem::path& packagedFolder);

// A country file that exists but could not be used.
struct CountryFileProblem {
    std::filesystem::path path;
    std::string reason;     // the system's reason, or what is wrong in the file
    std::int64_t line = 0;  // the line that is wrong; 0: none, or the file could not be read
    bool damaged = false;   // read, but not as a country file
};

struct CountryFileLoad {
    bool found = false;  // a file was read: source, file and countries hold it
    CountrySource source;
    FileStatus file;
    CountryFile countries;
    std::vector<CountryFileProblem> problems;  // the files before it, in order
};

// The first source that exists and reads as a country file; those before it that exist
// but could not be read or are damaged go into `problems`.
CountryFileLoad loadCountryFile(Files& files, const std::vector<CountrySource>& sources);

}  // namespace pelmar
