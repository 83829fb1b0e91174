#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pelmar {

// A QSO that the last search put in the grid: its line number and the line's text.
struct GridQso {
    std::int32_t lineno = 0;
    std::string line;
};

// The ticks of a QSO on a page not shown, with the text of its line, for the save.
struct GridTick {
    bool sent = false;
    bool received = false;
    std::string line;
};

// The grid holds 15 rows; a search that shows more keeps them all here, and the grid
// shows them 15 at a time. The ticks of the pages not shown wait here for the save.
struct GridPages {
    std::vector<GridQso> rows;               // every QSO the last search showed, in log order
    int page = 0;                            // the page shown, from 0
    std::map<std::int32_t, GridTick> ticks;  // by line number; none of the page shown
    bool quiet = false;                      // a search again of the call shown: no notice; clear() leaves it

    int count() const { return rows.empty() ? 0 : static_cast<int>((rows.size() + 14) / 15); }
    void clear() {
        rows.clear();
        page = 0;
        ticks.clear();
    }
};

}  // namespace pelmar
