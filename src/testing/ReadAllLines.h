#pragma once

#include <string>
#include <vector>

#include "platform/Files.h"

namespace pelmar::testing {

// Every line of a file. Empty with *reason set on failure.
bool readAllLines(Files& files, const fs::path& path, std::vector<std::string>& lines, std::string* reason);

}  // namespace pelmar::testing
