#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/SortedCallsBuilder.h"
#include "platform/SortedListBox.h"

namespace pelmar {
namespace {

std::vector<std::string> items(const SortedListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list.item(i));
    return out;
}

// Texts from a few bytes, NUL and 0xFF among them, so that many share their first eight
// bytes and differ only in length or beyond them.
std::vector<std::string> tricky(unsigned seed, int count) {
    std::mt19937 random(seed);
    const std::string bytes("\0AB\xFF", 4);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string t;
        const int length = static_cast<int>(random() % 13);
        for (int k = 0; k < length; ++k) t += bytes[random() % bytes.size()];
        texts.push_back(t);
    }
    return texts;
}

// Byte order, equal items kept, whatever order they come in and however many there are
// (large lists are sorted by another method than small ones), also in a list emptied with
// its memory kept after it held other items, unsorted, one of them selected.
TEST(SortedListBox, KeepsItemsInByteOrder) {
    // As long as an item's length field holds, and longer.
    const std::string huge = std::string((1 << 24) - 1, 'Q');
    const std::string huger = huge + "Z";
    struct Case {
        const char* name;
        std::vector<std::string> texts;
    };
    std::vector<Case> cases = {
        {"prefixBeforeLonger", {"Q1ABC", "Q1AB", "Q1ABCD", "", "Q1AB"}},
        {"nulAndHighBytes", {std::string("A\0", 2), "A", "\xFF", std::string("\0", 1), "B"}},
        {"sameFirstEightBytes", {"ABCDEFGHZ", "ABCDEFGH", "ABCDEFGHA", std::string("ABCDEFGH\0", 9), "ABCDEFGHA"}},
        {"longTexts", {huger, "Q", huge, "R"}},
        {"manyTricky", tricky(1, 20000)},
        {"manyTrickyWithLongTexts", tricky(2, 9000)},
        {"manyCalls", {}},
        // An odd count, so that the halves sorted apart differ in size.
        {"manyEqual", std::vector<std::string>(5001, "DL1ABC")},
        {"manySharingEightBytes", {}},
        // Enough for the sort to take each half apart and merge them.
        {"trickyInHalves", tricky(10, 300001)},
    };
    cases[5].texts.push_back(huger);
    cases[5].texts.push_back(huge);
    for (int i = 0; i < 30000; ++i) cases[6].texts.push_back("DL" + std::to_string(i * 7919 % 10007) + "ABC");
    for (int i = 0; i < 9001; ++i) cases[8].texts.push_back("DL1ABCD/" + std::to_string(i * 7919 % 101));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected = c.texts;
        std::sort(expected.begin(), expected.end());
        for (const char* order : {"given", "ascending", "descending"}) {
            SCOPED_TRACE(order);
            std::vector<std::string> texts = c.texts;
            if (order[0] == 'a') std::sort(texts.begin(), texts.end());
            if (order[0] == 'd') std::sort(texts.rbegin(), texts.rend());
            for (const bool refilled : {false, true}) {
                SortedListBox list;
                if (refilled) {
                    for (const char* t : {"ZZ", "M", "A"}) list.addItem(t);
                    list.setSelectedIndex(1);
                    list.addItem("B");
                    list.clearKeepingMemory();
                    EXPECT_EQ(list.count(), 0);
                    EXPECT_EQ(list.selectedIndex(), -1);
                }
                for (const auto& t : texts) list.addItem(t);
                EXPECT_TRUE(items(list) == expected) << (refilled ? "refilled" : "");
            }
        }
    }
}

// Lists filled apart and merged give the order of one list filled with all their items.
TEST(SortedListBox, MergedListsKeepByteOrder) {
    const std::string huge = std::string((1 << 24) - 1, 'Q');
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> lists;
    };
    std::vector<Case> cases = {
        {"oneList", {{"Q1ABC", "Q1AB", ""}}},
        {"someEmpty", {{}, {"B", "A"}, {}, {"A"}}},
        {"sameFirstEightBytes", {{"ABCDEFGHZ", "ABCDEFGH"}, {"ABCDEFGHA", std::string("ABCDEFGH\0", 9)}, {"ABCDEFGH"}}},
        {"longTexts", {{huge + "Z", "R"}, {huge, "Q"}}},
        {"manyTricky", {tricky(3, 5000), tricky(4, 7000), tricky(5, 3), tricky(6, 6000)}},
        // Enough to be merged in key ranges by several threads, one key standing in many
        // items, so that ranges meet inside a run of equal keys.
        {"keyRanges", {tricky(7, 90000), tricky(8, 70000), {}, tricky(9, 110000)}},
        {"calls", {{}, {}, {}}},
    };
    for (int i = 0; i < 200000; ++i)
        cases.back().lists[i % 3].push_back("DL" + std::to_string(i * 7919 % 100003) + "ABC");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected;
        for (const auto& list : c.lists) expected.insert(expected.end(), list.begin(), list.end());
        std::sort(expected.begin(), expected.end());
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(threads);
            std::vector<SortedCalls> lists(c.lists.size());
            for (std::size_t k = 0; k < c.lists.size(); ++k) {
                for (const auto& t : c.lists[k]) lists[k].add(t);
            }
            SortedListBox merged;
            merged.addItem("left from before");
            int handled = 0;
            merged.setSelectionHandler([&] { ++handled; });
            merged.setSelectedIndex(0);
            merged.replaceWithMerged(lists, threads);
            EXPECT_TRUE(items(merged) == expected);
            EXPECT_EQ(merged.selectedIndex(), -1);
            EXPECT_EQ(handled, 1);  // only the selection made above
            for (const SortedCalls& list : lists) EXPECT_EQ(list.size(), 0u);
        }
    }
}

// A compact list, whether compacted whole or built in runs that are merged, holds the same
// items in the same order, finds the same parts, and takes new items as before.
TEST(SortedListBox, CompactedListKeepsItsItems) {
    const std::string huge = std::string(300, 'Q');
    struct Case {
        const char* name;
        std::vector<std::string> texts;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"repeatedCalls", {"Q1ABC", "K1XX", "Q1ABC", "Q1ABC", "Q1AB", "", ""}},
        {"longTexts", {huge, huge + "Z", huge, "Q", huge + "A"}},
        {"tricky", tricky(12, 30000)},
        {"sameFirstEightBytes", {"ABCDEFGHZ", "ABCDEFGH", "ABCDEFGHA", std::string("ABCDEFGH\0", 9), "ABCDEFGHA"}},
        // Runs of the builder below hold the same call, which stands once in the result.
        {"callsRepeatedAcrossRuns", {}},
        // Enough for threads to merge the runs in ranges of texts, which meet among texts
        // that many runs hold, some of them longer than eight bytes with the same first eight.
        {"callsOfABigLog", {}},
    };
    for (int i = 0; i < 20000; ++i)
        cases[cases.size() - 2].texts.push_back("DL" + std::to_string(i * 7919 % 1009) + "ABC");
    for (int i = 0; i < 150000; ++i) {
        cases.back().texts.push_back((i % 3 == 0 ? "OE1ABCDEF/" : "K") + std::to_string(i * 7919 % 20011));
    }
    struct Build {
        const char* name;
        std::size_t runTexts;  // 0: one list compacted whole
        int threads;           // above one: runs sorted on other threads, merged by that many
    };
    const Build builds[] = {{"whole", 0, 1},
                            {"runsOfOne", 1, 1},
                            {"runsOfThree", 3, 1},
                            {"runsOf4096", 4096, 1},
                            {"runsOf64OnThreads", 64, 3},
                            {"runsOf4096OnThreads", 4096, 8},
                            {"runsOf4096OnTwo", 4096, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected = c.texts;
        std::sort(expected.begin(), expected.end());
        for (const Build& build : builds) {
            SCOPED_TRACE(build.name);
            SortedCalls calls;
            if (build.runTexts == 0) {
                for (const auto& t : c.texts) calls.add(t);
                calls.compact();
            } else {
                SortedCallsBuilder builder(build.runTexts, build.threads);
                for (const auto& t : c.texts) builder.add(t);
                calls = builder.finish();
                EXPECT_EQ(builder.finish().size(), 0u);  // empty once finished
            }
            SortedListBox list;
            list.addItem("left from before");
            list.setSelectedIndex(0);
            list.replaceWith(std::move(calls));
            EXPECT_EQ(list.selectedIndex(), -1);
            EXPECT_TRUE(items(list) == expected);
            for (const std::string& prefix : {std::string("Q"), std::string("ABCDEFGH"), std::string()}) {
                SortedListBox part;
                part.showItemsOf(list, prefix);
                std::vector<std::string> begins;
                for (const auto& t : expected) {
                    if (t.substr(0, prefix.size()) == prefix) begins.push_back(t);
                }
                EXPECT_TRUE(items(part) == begins) << prefix;
            }
            list.addItem("Q1ABD");
            std::vector<std::string> more = expected;
            more.insert(std::upper_bound(more.begin(), more.end(), std::string("Q1ABD")), "Q1ABD");
            EXPECT_TRUE(items(list) == more);
        }
    }
}

// The items of another list that begin with a text, as a list filled with them would hold
// them, from any prefix; and they stay when either list changes afterwards.
TEST(SortedListBox, ShowsThePartOfAnotherThatBeginsWithAText) {
    std::vector<std::string> all = tricky(11, 20000);
    for (const char* call : {"OE1AB", "O", "OK1", "OE1AB", "K1O", ""}) all.emplace_back(call);
    SortedListBox source;
    for (const auto& t : all) source.addItem(t);
    for (const std::string& prefix :
         std::vector<std::string>{"O", "OE1AB", "OE1ABC", "", "A", std::string("\0", 1), std::string("\xFF\xFF", 2),
                                  "ZZZ", std::string("AB\0\xFF", 4)}) {
        SCOPED_TRACE(::testing::PrintToString(prefix));
        std::vector<std::string> expected;
        for (const auto& t : all) {
            if (t.substr(0, prefix.size()) == prefix) expected.push_back(t);
        }
        std::sort(expected.begin(), expected.end());
        SortedListBox part;
        part.addItem("left from before");
        part.setSelectedIndex(0);
        part.showItemsOf(source, prefix);
        EXPECT_TRUE(items(part) == expected);
        EXPECT_EQ(part.selectedIndex(), -1);

        // A part of a part, and the part keeps its items while the source is refilled.
        SortedListBox again;
        again.showItemsOf(part, prefix.substr(0, prefix.size() / 2));
        EXPECT_TRUE(items(again) == expected);
        SortedListBox refilled;
        for (const auto& t : all) refilled.addItem(t);
        refilled.showItemsOf(refilled, prefix);  // a list may show a part of itself
        refilled.clear();
        refilled.addItem("new");
        again.addItem("added");
        std::vector<std::string> more = expected;
        more.insert(std::upper_bound(more.begin(), more.end(), std::string("added")), "added");
        EXPECT_TRUE(items(again) == more);
        EXPECT_TRUE(items(part) == expected);
        EXPECT_EQ(items(refilled), std::vector<std::string>{"new"});
    }
    EXPECT_EQ(source.count(), static_cast<int>(all.size()));
}

}  // namespace
}  // namespace pelmar
