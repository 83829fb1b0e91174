#pragma once

#include <filesystem>
#include <string>

namespace pelmar::bench {

// A path as one word for /bin/sh.
std::string shellQuoted(const std::filesystem::path& path);

// Runs a baseline's command line; ends the program when it fails.
void shell(const std::string& command);

}  // namespace pelmar::bench
