// With the Russian keyboard layout active, the keys marked A to F type
// Cyrillic letters; typed over hex cells of the real program through the X
// server, they leave the file as it was, and so do Ctrl+8 and a letter
// past F.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

using RussianLayout = ProgramUnderX;

TEST_F(RussianLayout, TheLettersOnTheKeysAToFWriteNothing)
{
    const CommandResult layout =
        RunCommand("DISPLAY=" + m_display.Name() + " setxkbmap -layout us,ru 2>&1 && DISPLAY=" + m_display.Name() +
                   " setxkbmap -query 2>&1");
    if (layout.status != 0 || layout.output.find("us,ru") == std::string::npos)
        GTEST_SKIP() << "setxkbmap (x11-xkb-utils) cannot set the us,ru layouts on Xvfb: " << layout.output;

    test_support::TempDir dir;
    const std::string original = "0123456789abcdefghijklmnopqrstuv";
    const std::string path = dir.CreateFile("data.bin", original);
    StartAndWaitForPaint();
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main)) << "the caption does not name the file";

    // xdotool finds each Cyrillic letter on its key of the second layout
    // and presses that key with the Russian group active, as a user does
    // who has switched to it: ф и с в у а are the keys A to F.
    const std::vector<std::string> keysOverCells = {
        "Cyrillic_ef Cyrillic_i",  // A B
        "Cyrillic_es Cyrillic_ve",  // C D
        "Cyrillic_u Cyrillic_a",   // E F
        "Cyrillic_EF Cyrillic_A",  // Shift+A, Shift+F
        "ctrl+8 g",
    };
    for (std::size_t i = 0; i < keysOverCells.size(); ++i)
        Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, int(i), 0)) + " sleep 0.2 key --delay 30 " +
                keysOverCells[i]);
    // Hex digits typed after them on the next cell: once they are in the
    // file, the program has handled every key before them.
    const int control = int(keysOverCells.size());
    Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, control, 0)) + " sleep 0.2 type --delay 30 41");
    ASSERT_TRUE(WaitForByte(path, std::uint64_t(control), 0x41)) << "the digits typed last did not reach the file";

    std::vector<std::uint8_t> expected(original.begin(), original.end());
    expected[std::size_t(control)] = 0x41;
    EXPECT_EQ(test_support::ReadFileBytes(path), expected);
}

}  // namespace
