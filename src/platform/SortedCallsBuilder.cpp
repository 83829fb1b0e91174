#include "platform/SortedCallsBuilder.h"

#include <utility>

namespace pelmar {

void SortedCallsBuilder::add(std::string_view text) {
    run_.add(text);
    if (run_.size() == runTexts_) endRun();
}

void SortedCallsBuilder::endRun() {
    if (run_.empty()) return;
    run_.compact();
    runs_.push_back(std::move(run_));
    run_ = {};
}

SortedCalls SortedCallsBuilder::finish() {
    endRun();
    SortedCalls out;
    if (runs_.size() == 1) {
        out = std::move(runs_.front());
    } else if (!runs_.empty()) {
        out.mergeCompact(runs_);
    }
    runs_.clear();
    return out;
}

}  // namespace pelmar
