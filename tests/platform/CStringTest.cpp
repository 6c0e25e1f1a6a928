// CString: the stored length is the length, whatever bytes the text holds.
#include <gtest/gtest.h>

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

// The forms the program and its tests format: bytes, row addresses,
// the percent, counts and messages.
TEST(CStringTest, FormatOfTheFormsInUse)
{
    struct Case {
        const char* format;
        unsigned value;
        const char* text;
    };
    const Case cases[] = {
        {"%02X", 0x00u, "00"},
        {"%02X", 0x0Fu, "0F"},
        {"%02X", 0xFFu, "FF"},
        {"0x%08X", 0x00u, "0x00000000"},
        {"0x%08X", 0x130u, "0x00000130"},
        {"0x%08X", 0xDEADBEEFu, "0xDEADBEEF"},
        {"%d%%", 0u, "0%"},
        {"%d%%", 100u, "100%"},
        {"%u", 4294967295u, "4294967295"},
    };
    CString s;
    for (const Case& c : cases) {
        s.Format(c.format, c.value);
        EXPECT_EQ(s.str(), c.text) << c.format << " " << c.value;
    }
    s.Format("Файл %s стал короче", "/tmp/a b.bin");
    EXPECT_EQ(s.str(), "Файл /tmp/a b.bin стал короче");
    s.Format("%c", 0xC0);
    EXPECT_EQ(s.str(), "\xC0");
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
