#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "awards/engine/TextIndex.h"

namespace pelmar {
namespace {

// Texts short enough to lie in their slot and longer ones from the pool, alike but for one
// byte, found again after the table has grown many times; the first number kept stays.
TEST(TextIndex, FindsWhatItKeeps) {
    TextIndex index;
    std::vector<std::string> texts = {
        "", "K", "DL1ABC", "DL1ABD", "VP2E/K1ABC", "VP2E/K1ABD", "12345678", "123456789", std::string("A\0B", 3)};
    for (int i = 0; i < 100000; ++i) texts.push_back("Q" + std::to_string(i) + (i % 3 == 0 ? "/LONGER" : ""));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto [value, added] = index.insert(texts[i], static_cast<std::uint32_t>(i));
        ASSERT_TRUE(added) << texts[i];
        EXPECT_EQ(value, i);
    }
    EXPECT_EQ(index.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(index.find(texts[i]), i) << texts[i];
    const auto [kept, added] = index.insert("DL1ABC", 7);
    EXPECT_FALSE(added);
    EXPECT_EQ(kept, 2u);
    for (const char* absent : {"DL1AB", "DL1ABCD", "dl1abc", "VP2E/K1AB", "Q100000", "A"})
        EXPECT_EQ(index.find(absent), TextIndex::kNone) << absent;
    EXPECT_EQ(index.find(std::string("A\0C", 3)), TextIndex::kNone);
    std::size_t seen = 0;
    index.forEach([&](std::string_view text, std::uint32_t value) {
        ASSERT_LT(value, texts.size());
        EXPECT_EQ(text, texts[value]);
        ++seen;
    });
    EXPECT_EQ(seen, texts.size());
    EXPECT_EQ(TextIndex().find("K"), TextIndex::kNone);
}

}  // namespace
}  // namespace pelmar
