/*
 * Checks how the order of the date parts is detected from the regional date text, and that the
 * date stamp does not depend on it. A fixed clock in the harness supplies both the local time and
 * that text. The functions under test leave their results in the session state, where the tests
 * read them.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "logfiles/DateStamp.h"

namespace pelmar {
namespace {

using testing::FixedClock;
using testing::Harness;

TEST(DetectDateOrder, FirstSeparatorFoundWins) {
    struct Case {
        const char* name;
        const char* dateText;
        const char* order;
    };
    // Separators rank dot, dash, slash, wherever they stand: "2004-03.05" has its dash first and
    // is still EUR.
    const std::vector<Case> cases = {
        {"dotIsEuropean", "05.03.2004", "EUR"},
        {"dashIsIso", "2004-03-05", "ISO"},
        {"slashIsUs", "03/05/2004", "USA"},
        {"dotBeatsDash", "2004-03.05", "EUR"},
        {"dashBeatsSlash", "2004/03-05", "ISO"},
        {"oneDigitsStillUs", "3/5/04", "USA"},
        {"noSeparatorLeavesItEmpty", "05 03 2004", ""},
        {"emptyTextLeavesItEmpty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case, so an order found earlier cannot hide one that was left
        // empty.
        Harness h;
        h.clock.dateText = c.dateText;
        Detect_Date_Order(h.ctx);
        EXPECT_EQ(h.ctx.state.dateorder, c.order);
    }
}

// The stamp is the local date itself, so neither the regional text nor a missing order
// can make it wrong or empty.
TEST(MakeDateStamp, IsTheLocalDateWhateverTheRegionalText) {
    struct Case {
        const char* name;
        LocalDateTime at;
        const char* dateText;
        const char* stamp;
    };
    // Read month first, "05/03/2004" would be 3 May; the stamp is still 20040305 because it comes
    // from the clock's numbers.
    const std::vector<Case> cases = {
        {"european", {2004, 3, 5, 12, 0, 0}, "05.03.2004", "20040305"},
        {"iso", {2004, 3, 5, 12, 0, 0}, "2004-03-05", "20040305"},
        {"usWithoutZeros", {2004, 3, 5, 12, 0, 0}, "3/5/2004", "20040305"},
        {"dayFirstWithSlash", {2004, 3, 5, 12, 0, 0}, "05/03/2004", "20040305"},
        {"twoDigitYear", {2026, 12, 31, 23, 59, 59}, "31.12.26", "20261231"},
        {"noSeparator", {2004, 3, 5, 0, 0, 0}, "05 03 2004", "20040305"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.clock = FixedClock(c.at, c.dateText, "12:00:00");
        Detect_Date_Order(h.ctx);
        Make_Date_Stamp(h.ctx);
        EXPECT_EQ(h.ctx.state.datestamp, c.stamp);
    }
}

}  // namespace
}  // namespace pelmar
