#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pelmar {

struct Context;

// Adds the names of the folder's files whose extension is in the pattern to ListOfLogfiles
// and returns how many. A folder that cannot be listed adds nothing.
int FileNamesFromFolder(Context& ctx, const std::filesystem::path& Folder, const std::string& Pattern,
                        std::vector<std::string>& sArray, bool Hidden);

}  // namespace pelmar
