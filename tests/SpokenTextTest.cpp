#include <gtest/gtest.h>

#include "core/SpokenText.h"

namespace pelmar {
namespace {

// The search result in words, as the status labels show it, without their padding.
TEST(SpokenText, SearchResult) {
    struct Case {
        const char* name;
        const char* call;  // stncall's caption, set once QSOs were found
        const char* tag;   // the upper-cased input
        const char* status;
        const char* confirmed;
        const char* spoken;
    };
    const Case cases[] = {
        {"foundWithCount", "G4WN", "G4WN", " 3 QSO found", " 1 confirmed", "G4WN: 3 QSO found, 1 confirmed"},
        {"notInLogNamesTheInput", "", "G4W", "call not in log", "", "G4W: call not in log"},
        {"nothingSearched", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainControls w;
        w.stncall.caption = c.call;
        w.stncall.tag = c.tag;
        w.userinfo.caption = c.status;
        w.DispConf.caption = c.confirmed;
        EXPECT_EQ(searchResultText(w), c.spoken);
    }
}

TEST(SpokenText, SaveAndUndo) {
    EXPECT_EQ(savedText(1, 2, "20240315"), "Saved: 1 QSL sent and 2 QSL received stamped 20240315.");
    EXPECT_EQ(savedText(0, 1, "20240315"), "Saved: 1 QSL received stamped 20240315.");
    EXPECT_EQ(savedText(0, 0, "20240315"), "Nothing was saved: no box is ticked.");
    EXPECT_EQ(undoneText(2, 1), "Last save undone: 2 stamps taken back. 1 stamp could not be taken back.");
}

}  // namespace
}  // namespace pelmar
