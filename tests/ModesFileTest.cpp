/*
 * Checks how the modes file becomes the mode menu. readModeItems splits the text into at most a
 * given number of names at commas and line ends, with quotes protecting commas; Load_Modes puts
 * the names into the state, and Fill_Menu_Modes then copies them to the menu entries, so it has to
 * run second. The remaining tests cover a missing, empty or unreadable file, where the program
 * goes on without names.
 */
#include <gtest/gtest.h>

#include <optional>

#include "TestSupport.h"
#include "commands/StartUp.h"
#include "logfiles/ModesFile.h"

namespace pelmar {
namespace {

using testing::Harness;
using testing::writeFile;

using Names = std::vector<std::string>;

std::string numbered(int n, const char* separator) {
    std::string text;
    // The separator also follows the last name, so the text ends in one and must not yield an
    // empty item after it.
    for (int i = 1; i <= n; ++i) text += "M" + std::to_string(i) + separator;
    return text;
}

Names numberedNames(int n) {
    Names names;
    for (int i = 1; i <= n; ++i) names.push_back("M" + std::to_string(i));
    return names;
}

TEST(ModesFile, ItemReader) {
    struct Case {
        const char* name;
        std::string text;
        Names items;
    };
    // A quote counts only at the beginning of an item. It keeps commas and spaces, drops what
    // follows the closing quote, and ends at the line end if never closed. Empty items between
    // others are kept, but blank lines at the end give none.
    const std::vector<Case> cases = {
        {"oneNamePerLine", "SSB\r\nCW\r\nFT8\r\n", {"SSB", "CW", "FT8"}},
        {"commasOnOneLine", "SSB,CW,FT8", {"SSB", "CW", "FT8"}},
        {"commasAndLinesMixed", "SSB, CW, FT8\r\nRTTY\r\nPSK31, FM\r\n", {"SSB", "CW", "FT8", "RTTY", "PSK31", "FM"}},
        {"leadingSpacesAndTabsSkipped", "  SSB,\t CW", {"SSB", "CW"}},
        {"trailingSpacesDropped", "SSB  ,CW \r\n", {"SSB", "CW"}},
        {"innerSpaceKept", "Olivia 8/250", {"Olivia 8/250"}},
        {"quotedItemHoldsCommas", "\"A,B\",CW", {"A,B", "CW"}},
        {"quotedItemKeepsItsSpaces", "  \" SSB \"\r\n", {" SSB "}},
        {"textAfterClosingQuoteDropped", "\"SSB\"x,CW", {"SSB", "CW"}},
        {"unclosedQuoteEndsAtLineEnd", "\"SSB\r\nCW", {"SSB", "CW"}},
        {"unclosedQuoteEndsAtTheEndOfTheText", "SSB,\"CW, FM", {"SSB", "CW, FM"}},
        {"loneQuoteIsAnEmptyName", "SSB,\"", {"SSB", ""}},
        {"quoteInsideAnItemKept", "SS\"B,CW", {"SS\"B", "CW"}},
        {"tabInsideAnItemKept", "Olivia\t8/250\r\n", {"Olivia\t8/250"}},
        {"emptyBetweenCommas", "SSB,,CW", {"SSB", "", "CW"}},
        {"emptyLineBetweenItems", "SSB\r\n\r\nCW", {"SSB", "", "CW"}},
        {"blankEndGivesNoItem", "SSB\r\n\r\n  \r\n", {"SSB"}},
        {"crAloneEndsLine", "SSB\rCW\r", {"SSB", "CW"}},
        {"lfAloneEndsLine", "SSB\nCW\n", {"SSB", "CW"}},
        {"lastItemWithoutLineEnd", "SSB\r\nCW", {"SSB", "CW"}},
        {"highBytesKept", "\xC4R\xD6\r\n", {"\xC4R\xD6"}},
        {"emptyText", "", {}},
        {"atMostThirty", numbered(35, "\r\n"), numberedNames(30)},
        {"exactlyThirty", numbered(30, ","), numberedNames(30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readModeItems(c.text, 30), c.items);
    }
}

struct MenuCase {
    const char* name;
    // An empty text is different from no value: the file then exists with no content. Both must
    // give zero names and no message.
    std::optional<std::string> file;  // none: no modes file
    Names names;
};

TEST(ModesFile, LoadAndFillMenu) {
    // In the long mixed case SSB, an empty item, "PSK,31" cut off at its line end, and the empty
    // line take four places. That leaves 26 of the thirty for M1 to M26; the rest and the open
    // quote are dropped.
    const std::vector<MenuCase> cases = {
        {"threeNames", "SSB\r\nCW\r\nFT8\r\n", {"SSB", "CW", "FT8"}},
        {"threeNamesOnOneLine", "SSB,CW,FT8\r\n", {"SSB", "CW", "FT8"}},
        {"quotedName", "\"PSK,31\"\r\n", {"PSK,31"}},
        {"thirtyFiveNames", numbered(35, "\r\n"), numberedNames(30)},
        {"quoteTabsAndEmptyItemsAmongThirtyFive", "\tSSB,,\"PSK,31\r\n\r\n" + numbered(31, ",\t") + "\"open",
         [] {
             Names names = {"SSB", "", "PSK,31", ""};
             for (const auto& n : numberedNames(26)) names.push_back(n);
             return names;
         }()},
        {"emptyFile", "", {}},
        {"missingFile", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.file) writeFile(h.path("PelmarModes.txt"), *c.file);
        Load_Modes(h.ctx);
        Fill_Menu_Modes(h.ctx);

        const int n = static_cast<int>(c.names.size());
        EXPECT_TRUE(h.messages.shown.empty());
        EXPECT_EQ(h.ctx.state.modecount, n);
        const auto& mode = h.ctx.win.mode;
        EXPECT_EQ(mode[0].caption, "All Modes");
        EXPECT_TRUE(mode[0].visible);
        // Entry 0 is the fixed "All Modes", so names start at 1 in the menu and in modenames,
        // while the expected vector starts at 0.
        for (int i = 1; i <= kModeNames; ++i) {
            SCOPED_TRACE(i);
            if (i <= n) {
                EXPECT_EQ(h.ctx.state.modenames[i], c.names[i - 1]);
                EXPECT_EQ(mode[i].caption, c.names[i - 1]);
                EXPECT_TRUE(mode[i].visible);
            } else {
                EXPECT_EQ(mode[i].caption, "-");
                // The separators are hidden only when some name was read.
                EXPECT_EQ(mode[i].visible, n == 0);
            }
        }
    }
}

TEST(ModesFile, FolderInPlaceOfTheFileIsReportedAndStartUpGoesOn) {
    Harness h;
    h.writeLog("U;Q1ABC;\r\n");
    std::filesystem::create_directory(h.path("PelmarModes.txt"));
    startUp(h.ctx);
    // ASSERT and not EXPECT, because the next lines read shown[0], which must exist.
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].title, "System Error Information");
    EXPECT_NE(h.messages.shown[0].text.find(displayPath(h.path("PelmarModes.txt"))), std::string::npos);
    EXPECT_EQ(h.ctx.state.modecount, 0);
    EXPECT_TRUE(h.ctx.win.mode[30].visible);
    // The filter shows that start-up did not end at the message.
    EXPECT_EQ(h.ctx.state.modefilter, "All Modes");
}

TEST(ModesFile, UnreadableFileGivesNoNamesAndAMessage) {
    Harness h;
    writeFile(h.path("PelmarModes.txt"), "SSB\r\n");
    // The file exists but cannot be read. Unlike a missing file, which is accepted silently, this
    // must be reported.
    h.files.failReading.push_back(h.path("PelmarModes.txt"));
    Load_Modes(h.ctx);
    Fill_Menu_Modes(h.ctx);
    EXPECT_EQ(h.ctx.state.modecount, 0);
    // With no names read the separators stay visible, just as with an empty file.
    EXPECT_TRUE(h.ctx.win.mode[1].visible);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].title, "System Error Information");
    EXPECT_NE(h.messages.shown[0].text.find("PelmarModes.txt"), std::string::npos);
}

}  // namespace
}  // namespace pelmar
