// Another program that takes no lock cuts the open file short, or saves
// another file over it: the real program says so in a real box, and no
// typed byte makes the file longer or is lost into the replaced file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

using ChangedBehindItsBack = ProgramUnderX;

TEST_F(ChangedBehindItsBack, TheUserIsToldAndNoByteGoesAstray)
{
    test_support::TempDir dir;
    const std::string path = dir.CreateFile("edited.bin", std::string(1000, 'e'));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main));

    // Cut to 100 bytes: the cell of offset 160 is still enabled on screen.
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    ASSERT_NO_FATAL_FAILURE(HoverCell(0, 10));
    Xdotool("type 4");
    ASSERT_TRUE(WaitForWindow("Предупреждение", true)) << "no box for the file cut short";
    Screenshot("varnel-cut-short");
    ASSERT_TRUE(WaitForKeyboard("Предупреждение")) << "the box did not take the keyboard";
    Xdotool("key Return");
    ASSERT_TRUE(WaitForWindow("Предупреждение", false));
    EXPECT_EQ(test_support::FileSize(path), 100u) << "a typed byte made the file longer";

    // Another file saved over it, as editors save: the typed byte is refused.
    const std::string other = dir.CreateFile("other.bin", std::string(50, 'n'));
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(HoverCell(3, 2));
    Xdotool("type 4");
    ASSERT_TRUE(WaitForWindow("Ошибка", true)) << "no box for the replaced file";
    Screenshot("varnel-replaced");
    ASSERT_TRUE(WaitForKeyboard("Ошибка")) << "the box did not take the keyboard";
    Xdotool("key Return");
    ASSERT_TRUE(WaitForWindow("Ошибка", false));
    EXPECT_EQ(test_support::ReadFileBytes(path), std::vector<std::uint8_t>(50, 'n'));
    EXPECT_TRUE(m_program.Running());
}

}  // namespace
