#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Timing.h"

namespace pelmar::bench {

class BenchLog;

// A line of the table: Pelmar's times, and those of a baseline run by standard tools and of
// the floor when the row has them, all from the same run on the same file.
struct Row {
    std::string operation;
    Spread pelmar;
    std::optional<Spread> baseline;
    std::optional<Spread> floor;
    std::string note;
    // MB against the log's size (in the baseline) instead of seconds.
    bool memory = false;
};

// Each group times one kind of operation on a log and adds its rows. A new group is a file
// of its own, declared here and listed by name in kRowGroups (PelmarBench.cpp).
using RowGroup = void (*)(BenchLog& log, std::vector<Row>& rows);

void startUpRows(BenchLog& log, std::vector<Row>& rows);
void pollRows(BenchLog& log, std::vector<Row>& rows);
void saveRows(BenchLog& log, std::vector<Row>& rows);
void memoryRows(BenchLog& log, std::vector<Row>& rows);
void worklistRows(BenchLog& log, std::vector<Row>& rows);
void awardRows(BenchLog& log, std::vector<Row>& rows);
void cardRows(BenchLog& log, std::vector<Row>& rows);

// The memory rows' process without a window: starts up on `folder`, searches `call`, saves
// two ticks and prints its peak resident memory in MB.
int measureMemory(const std::filesystem::path& folder, const std::string& call);

// The text of a ratio, as the table prints it.
std::string ratioText(double ratio);

}  // namespace pelmar::bench
