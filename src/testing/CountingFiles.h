#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace pelmar::testing {

// The real disk, counting opens and failing them on request.
class CountingFiles : public Files {
public:
    std::unique_ptr<InputFile> openRead(const fs::path& path, std::string* reason) override;
    std::unique_ptr<OutputFile> openWrite(const fs::path& path, WriteMode mode, std::string* reason) override;

    int reads = 0;
    int writes = 0;
    std::vector<fs::path> failReading;  // openRead of these fails
    std::vector<fs::path> failWriting;  // openWrite of these fails
};

}  // namespace pelmar::testing
