// OemToCharA and the code-page helpers against tables made from Python's
// cp866 and cp1251 codecs (make_expected.py), and the text-drawing rule.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/public/CodePage.h"
#include "tests/codepage/ExpectedCodePages.h"

namespace {

// Encodes code points up to U+FFFF, at most three bytes, which is enough for the characters of
// 1251. U+0410 gives 0xC0 | 0x10 and 0x80 | 0x10, that is D0 90.
std::string Utf8(char32_t u)
{
    std::string s;
    if (u < 0x80) {
        s += char(u);
    } else if (u < 0x800) {
        s += char(0xC0 | (u >> 6));
        s += char(0x80 | (u & 0x3F));
    } else {
        s += char(0xE0 | (u >> 12));
        s += char(0x80 | ((u >> 6) & 0x3F));
        s += char(0x80 | (u & 0x3F));
    }
    return s;
}

// Used for failure messages, where broken text would be unreadable. The loop variable is unsigned
// so that the shift gives an index from 0 to 15 for high bytes as well.
std::string Hex(const std::string& s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

TEST(CodePages, EveryByteDecodesAsThePublishedMapping)
{
    // The counter is an int because a BYTE would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(Cp866ToUnicode(BYTE(b)), expected::kCp866[b]) << "866 byte " << b;
        EXPECT_EQ(Cp1251ToUnicode(BYTE(b)), expected::kCp1251[b]) << "1251 byte " << b;
    }
}

TEST(OemToCharA, ConvertsEveryNonZeroByteIntoASeparateBuffer)
{
    // Byte b stands at index b - 1, so 1 to 255 fill indexes 0 to 254 and the terminator takes
    // index 255. Zero itself cannot be among them, as it would end the string.
    std::array<char, 256> source{};
    for (int b = 1; b < 256; ++b)
        source[b - 1] = char(b);
    source[255] = 0;
    const std::array<char, 256> before = source;
    // One element more than the converted string needs; the filler left in it shows a write past
    // the terminator.
    std::array<char, 257> dest;
    dest.fill('\x55');

    EXPECT_EQ(OemToCharA(source.data(), dest.data()), TRUE);

    // Without the BYTE cast, a signed char of 0x80 or more would compare as a negative number.
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(BYTE(dest[b - 1]), expected::kOemToAnsi[b]) << "866 byte " << b;
    EXPECT_EQ(dest[255], 0) << "the terminator is written";
    EXPECT_EQ(dest[256], '\x55') << "nothing beyond the terminator";
    EXPECT_EQ(source, before) << "the source is read only";
}

TEST(OemToCharA, ConvertsInPlace)
{
    std::array<char, 256> buffer{};
    for (int b = 1; b < 256; ++b)
        buffer[b - 1] = char(b);

    // Source and destination are the same buffer, so each byte must be read before its place is
    // overwritten, and none may be converted twice.
    EXPECT_EQ(OemToCharA(buffer.data(), buffer.data()), TRUE);

    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(BYTE(buffer[b - 1]), expected::kOemToAnsi[b]) << "866 byte " << b;
    EXPECT_EQ(buffer[255], 0);
}

TEST(OemToCharA, StopsAtTheFirstZero)
{
    struct Case {
        const char* name;
        std::array<char, 6> source;
        std::array<char, 6> want;  // destination filled with 'z' first
    };
    // Each source has bytes after its first zero, and each expected result keeps 'z' there. In the
    // last case 'A' F0 becomes 'A' A8 and the zero is copied, while F1 and 'B' are never
    // converted.
    const Case cases[] = {
        {"empty", {0, char(0x80), char(0x80), 0, 0, 0}, {0, 'z', 'z', 'z', 'z', 'z'}},
        {"one byte", {char(0x80), 0, char(0xA0), 0, 0, 0}, {char(0xC0), 0, 'z', 'z', 'z', 'z'}},
        {"zero in the middle", {'A', char(0xF0), 0, char(0xF1), 'B', 0},
         {'A', char(0xA8), 0, 'z', 'z', 'z'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<char, 6> dest;
        dest.fill('z');
        EXPECT_EQ(OemToCharA(c.source.data(), dest.data()), TRUE);
        EXPECT_EQ(dest, c.want);
    }
}

// A null on either side gives FALSE, and with a null source the destination keeps its old text.
TEST(OemToCharA, RefusesAMissingBuffer)
{
    char buffer[4] = "abc";
    EXPECT_EQ(OemToCharA(nullptr, buffer), FALSE);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(OemToCharA(buffer, nullptr), FALSE);
}

TEST(DisplayTextToUtf8, ReadsUtf8AsItIsAndAnythingElseAs1251)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string text;
        int length;  // -1: the whole text
        std::string want;
    };
    // Text that is valid UTF-8 throughout comes back unchanged; one fault sends all of it through
    // 1251. D0 90 alone stays "А", but D0 90 C0 ends in an unfinished sequence, so its three bytes
    // are read singly as "Р", "ђ" and "А". Overlong forms, surrogates and values above U+10FFFF
    // count as faults too.
    const Case cases[] = {
        {"empty", "", -1, ""},
        {"ASCII", "Varnel", -1, "Varnel"},
        {"Russian UTF-8", "Кодировка: Win", -1, "Кодировка: Win"},
        {"two-byte UTF-8 wins over 1251", "\xD0\x90", -1, "А"},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", -1, "\xF0\x9F\x98\x80"},
        {"1251 byte C0", "\xC0", -1, "А"},
        {"1251 byte 80", "\x80", -1, "Ђ"},
        {"1251 undefined 98 keeps the C1 control", "\x98", -1, "\xC2\x98"},
        {"1251 word", "\xCF\xF0\xE8", -1, "При"},
        {"truncated sequence", "\xD0", -1, "Р"},
        {"lone continuation byte", "a\x90z", -1, "aђz"},
        {"overlong zero", "\xC0\x80", -1, "АЂ"},
        {"surrogate", "\xED\xA0\x80", -1, "н\xC2\xA0Ђ"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", -1, "фђЂЂ"},
        {"one bad byte makes the whole text 1251", "\xD0\x90\xC0", -1, "РђА"},
        {"embedded zero, UTF-8", "a\0b"s, -1, "a\0b"s},
        {"embedded zero, 1251", "\xC0\0\xC1"s, -1, "А\0Б"s},
        {"only the given length is read", "ab\xC0", 2, "ab"},
        {"a sequence cut by the length", "\xD0\x90", 1, "Р"},
        {"zero length", "\xC0", 0, ""},
    };
    // The length comes from the string's size, not from a search for a terminator, so the cases
    // with an embedded zero are passed whole.
    for (const Case& c : cases) {
        const int length = c.length < 0 ? int(c.text.size()) : c.length;
        const std::string got = DisplayTextToUtf8(c.text.data(), length);
        EXPECT_EQ(got, c.want) << c.name << ": got " << Hex(got) << ", want " << Hex(c.want);
    }
}

TEST(DisplayTextToUtf8, EveryHighByteAloneIsItsCharacterIn1251)
{
    // No single byte from 0x80 up is complete UTF-8, so each of them must take the 1251 path. The
    // text is one char without a terminator, so only the length bounds the read.
    for (int b = 0x80; b < 256; ++b) {
        const char text = char(b);
        EXPECT_EQ(DisplayTextToUtf8(&text, 1), Utf8(expected::kCp1251[b])) << "byte " << b;
    }
}

}  // namespace

// The round trip over all 256 values also proves that no two bytes decode to the same character.
// The result has to be wider than a byte, since -1 means "not in 1251" and 255 is a valid answer.
TEST(UnicodeToCp1251, IsTheInverseOfTheDecoderAndRefusesTheRest)
{
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(UnicodeToCp1251(Cp1251ToUnicode(BYTE(b))), b) << "byte " << b;
    EXPECT_EQ(UnicodeToCp1251(U'\u2500'), -1);  // box drawing: not in 1251
    EXPECT_EQ(UnicodeToCp1251(U'\u00E9'), -1);  // e acute: not in 1251
}
