#include <gtest/gtest.h>

#include <string>

#include "platform/Cp1252.h"

namespace pelmar {
namespace {

// The bytes 0x80 to 0x9F, where Windows-1252 and Latin-1 part: the character each stands
// for and its UTF-8 bytes. The five bytes the code page leaves undefined stay the C1
// controls of the same number.
struct High {
    unsigned char byte;
    const char* codePoint;
    const char* utf8;
};
constexpr High kHigh[] = {
    {0x80, "U+20AC", "\xE2\x82\xAC"}, {0x81, "U+0081", "\xC2\x81"},     {0x82, "U+201A", "\xE2\x80\x9A"},
    {0x83, "U+0192", "\xC6\x92"},     {0x84, "U+201E", "\xE2\x80\x9E"}, {0x85, "U+2026", "\xE2\x80\xA6"},
    {0x86, "U+2020", "\xE2\x80\xA0"}, {0x87, "U+2021", "\xE2\x80\xA1"}, {0x88, "U+02C6", "\xCB\x86"},
    {0x89, "U+2030", "\xE2\x80\xB0"}, {0x8A, "U+0160", "\xC5\xA0"},     {0x8B, "U+2039", "\xE2\x80\xB9"},
    {0x8C, "U+0152", "\xC5\x92"},     {0x8D, "U+008D", "\xC2\x8D"},     {0x8E, "U+017D", "\xC5\xBD"},
    {0x8F, "U+008F", "\xC2\x8F"},     {0x90, "U+0090", "\xC2\x90"},     {0x91, "U+2018", "\xE2\x80\x98"},
    {0x92, "U+2019", "\xE2\x80\x99"}, {0x93, "U+201C", "\xE2\x80\x9C"}, {0x94, "U+201D", "\xE2\x80\x9D"},
    {0x95, "U+2022", "\xE2\x80\xA2"}, {0x96, "U+2013", "\xE2\x80\x93"}, {0x97, "U+2014", "\xE2\x80\x94"},
    {0x98, "U+02DC", "\xCB\x9C"},     {0x99, "U+2122", "\xE2\x84\xA2"}, {0x9A, "U+0161", "\xC5\xA1"},
    {0x9B, "U+203A", "\xE2\x80\xBA"}, {0x9C, "U+0153", "\xC5\x93"},     {0x9D, "U+009D", "\xC2\x9D"},
    {0x9E, "U+017E", "\xC5\xBE"},     {0x9F, "U+0178", "\xC5\xB8"},
};

// The UTF-8 text of byte b: ASCII as itself, 0xA0 to 0xFF as the Latin-1 letter of the
// same number (C2 xx up to 0xBF, C3 xx-0x40 above), the rest from the table.
std::string utf8Of(unsigned b) {
    if (b < 0x80) return std::string(1, static_cast<char>(b));
    if (b >= 0xC0) return std::string{'\xC3', static_cast<char>(b - 0x40)};
    if (b >= 0xA0) return std::string{'\xC2', static_cast<char>(b)};
    return kHigh[b - 0x80].utf8;
}

TEST(Cp1252, EveryByteStandsForItsCharacter) {
    for (unsigned b = 0x80; b < 0xA0; ++b) ASSERT_EQ(kHigh[b - 0x80].byte, b);  // the table has no gap
    std::string all;
    std::string allUtf8;
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80].codePoint : std::to_string(b).c_str());
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(cp1252ToUtf8(byte), utf8Of(b));
        EXPECT_EQ(utf8ToCp1252(utf8Of(b)), byte);  // typed text compares with the log's byte
        all += byte;
        allUtf8 += utf8Of(b);
    }
    // In one text, so that no byte changes what its neighbours become.
    EXPECT_EQ(cp1252ToUtf8(all), allUtf8);
    EXPECT_EQ(utf8ToCp1252(allUtf8), all);
}

}  // namespace
}  // namespace pelmar
