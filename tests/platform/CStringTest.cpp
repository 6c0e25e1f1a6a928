// CString: the stored length is the length, whatever bytes the text holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/public/CString.h"

TEST(CStringTest, FormatKeepsACharacterZero)
{
    CString s;
    s.Format("%c", 0);
    EXPECT_EQ(s.GetLength(), 1);
    EXPECT_EQ(s.GetAt(0), '\0');
    EXPECT_FALSE(s.IsEmpty());
    s.Format("a%cb%c", 0, 0);
    EXPECT_EQ(s.str(), std::string("a\0b\0", 4));
    // Compared by the stored bytes, not up to the first zero.
    EXPECT_FALSE(s == CString("a"));
    EXPECT_TRUE(s == CString("a\0b\0", 4));
}

TEST(CStringTest, FormatOfLongTexts)
{
    const std::string part(5000, 'x');
    CString s;
    s.Format("[%s|%c|%s]", part.c_str(), 0, part.c_str());
    ASSERT_EQ(s.GetLength(), 2 * 5000 + 5);
    EXPECT_EQ(s.str(), "[" + part + std::string("|\0|", 3) + part + "]");
    // A text formatted from itself, short and long.
    for (int length : {10, 300, 5000}) {
        CString t(std::string(std::size_t(length), 'y'));
        t.Format("%s%s", t.GetString(), "!");
        EXPECT_EQ(t.str(), std::string(std::size_t(length), 'y') + "!") << length;
    }
    // Exactly at the edge of the first try's buffer.
    for (int length : {254, 255, 256, 257}) {
        CString e;
        e.Format("%s", std::string(std::size_t(length), 'z').c_str());
        EXPECT_EQ(e.GetLength(), length);
    }
}

// The integer and character conversions give what printf gives, on the
// road the grid takes and beside the forms that road leaves to printf.
TEST(CStringTest, FormatOfNumbersAndCharactersIsPrintfs)
{
    CString s;
    char expected[64];
    const unsigned unsignedValues[] = {0u, 7u, 0x0Fu, 0xFFu, 0x100u, 0xDEADBEEFu, 4294967295u};
    for (const char* f : {"%02X", "%X", "%x", "%8x", "%08X", "%u", "%5u", "%%%02X%%", "<%X>"}) {
        for (unsigned v : unsignedValues) {
            std::snprintf(expected, sizeof expected, f, v);
            s.Format(f, v);
            EXPECT_EQ(s.str(), expected) << f << " " << v;
        }
    }
    const int signedValues[] = {0, 5, -5, 42, -2147483647 - 1, 2147483647};
    for (const char* f : {"%d", "%d%%", "%i", "%05d", "%5d", "%+d", "%-4d|", "%.3d", "% d"}) {
        for (int v : signedValues) {
            std::snprintf(expected, sizeof expected, f, v);
            s.Format(f, v);
            EXPECT_EQ(s.str(), expected) << f << " " << v;
        }
    }
    const unsigned long long wide[] = {0ull, 0x130ull, 0xFFFFFFFFull, 0x100000000ull, 0x13FFFFEC0ull, ~0ull};
    for (const char* f : {"0x%08llX", "%llx", "%020llu", "%#llx"}) {
        for (unsigned long long v : wide) {
            std::snprintf(expected, sizeof expected, f, v);
            s.Format(f, v);
            EXPECT_EQ(s.str(), expected) << f << " " << v;
        }
    }
    for (const char* f : {"%c", "[%3c]"}) {
        for (int c : {int('A'), 0xC0, 0x7F}) {
            const int n = std::snprintf(expected, sizeof expected, f, c);
            s.Format(f, c);
            EXPECT_EQ(s.str(), std::string(expected, std::size_t(n))) << f << " " << c;
        }
    }
}

TEST(CStringTest, BufferAndLength)
{
    CString s("abc");
    char* p = s.GetBuffer(10);
    p[3] = '\0';
    p[4] = 'q';
    s.ReleaseBuffer();  // up to the first zero
    EXPECT_EQ(s.str(), "abc");
    p = s.GetBuffer(4);
    p[0] = '\0';
    s.ReleaseBuffer(2);  // as given, zero included
    EXPECT_EQ(s.str(), std::string("\0b", 2));
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)).GetLength(), 0);
    EXPECT_EQ(CString("x\0y", 3).GetLength(), 3);
    EXPECT_EQ(CString('\0', 1).GetLength(), 1);
}
