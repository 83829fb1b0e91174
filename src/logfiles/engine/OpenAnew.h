#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Files.h"

namespace pelmar {

// Creates or empties a file that Pelmar writes anew (a backup, a marker, "temp.dat"), or with
// WriteMode::Over writes it over; a path that leads to the log `log` is refused. Null with
// *reason set on failure.
std::unique_ptr<OutputFile> openAnew(Files& files, const std::filesystem::path& log, const std::filesystem::path& path,
                                     std::string* reason, WriteMode mode = WriteMode::Truncate);

}  // namespace pelmar
