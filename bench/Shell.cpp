/*
 * Quotes words for command lines and runs those lines synchronously.
 */
#include "Shell.h"

#include <cstdio>
#include <cstdlib>

namespace pelmar::bench {

std::string shellQuoted(const std::filesystem::path& path) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a'b becomes 'a'\''b'.
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void shell(const std::string& command) {
    // For a pipeline this is the last command's status.
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "baseline failed: %s\n", command.c_str());
        std::exit(1);
    }
}

}  // namespace pelmar::bench
