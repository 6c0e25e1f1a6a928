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
