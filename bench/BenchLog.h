#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Timing.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"
#include "testing/CountingFiles.h"

namespace pelmar {
struct Context;
}

namespace pelmar::bench {

// Message boxes answer Yes and are counted; a benchmark run shows none.
class SilentMessages : public MessageBoxes {
public:
    void information(std::string_view text, std::string_view title) override;
    bool askYesNo(std::string_view, std::string_view) override { return true; }
    int shown = 0;
};

// Where a save's first changed line falls: the first QSO at or after a share of the log
// whose QSL sent or received is still empty, of a call with 2 to 15 QSOs (all in the grid)
// of which two such QSOs lie there or later.
struct SaveAt {
    int percent = 0;
    std::string call;
    std::int32_t line = 0;     // from 1
    std::uint64_t offset = 0;  // of the line's first byte
};

// The texts typed and the saves made, picked from the log itself.
struct Inputs {
    std::string call;    // a call from the middle: the call of the save at 50%
    std::string letter;  // the first letter of the most calls
    std::string digit;   // the digit that opens the most fields: it stands in every date
    std::vector<SaveAt> saves;
};

// One generated log, the folder around it and what the rows on it share.
class BenchLog {
public:
    // Writes the log of `lines` QSOs into `folder`; ends the program when it cannot.
    BenchLog(const std::filesystem::path& folder, std::uint64_t lines, int runs);
    ~BenchLog();
    BenchLog(const BenchLog&) = delete;
    BenchLog& operator=(const BenchLog&) = delete;

    // "1M: " and the operation, as the table names a row.
    std::string label(std::string_view operation) const;
    const Inputs& inputs() const { return inputs_; }

    // A file or folder in the log's folder that the rows' steps write: settle() removes it.
    std::filesystem::path scratch(std::string_view name);
    // Removes what the steps before wrote and flushes everything to the disk, so that no
    // timed step pays for writing out another step's files.
    void settle() const;
    // Puts the log back as it was generated, and flushes it.
    void restore();
    // A context started on the log, the same for every row that polls or saves; settle() does
    // not touch it.
    Context& context();
    // Clears the grid and the "Selected" list and types `text`, so that the next poll runs.
    void type(const std::string& text);

    std::vector<Spread> time(const std::vector<Side>& sides) const { return timeSides(runs, sides); }

    const std::filesystem::path folder;
    const std::filesystem::path log;
    const std::uint64_t lines;
    const int runs;
    std::uint64_t bytes = 0;

    SilentMessages messages;
    SystemClock clock;
    testing::CountingFiles files;  // Pelmar's, counting the parts a poll reads

private:
    std::filesystem::path original_;
    Files plainFiles_;
    std::vector<std::filesystem::path> leftovers_;
    Inputs inputs_;
    std::unique_ptr<Context> ctx_;
};

}  // namespace pelmar::bench
