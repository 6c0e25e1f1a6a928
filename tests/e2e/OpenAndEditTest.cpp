// The whole program with real X input: File > Open through the toolkit's
// Open dialog, a hover over a character cell, two typed digits read back
// from the file, and Alt+F4, after which the file is free again; Backspace
// in a hex cell, and an empty file that takes no typed bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

using OpenAndEdit = ProgramUnderX;

TEST_F(OpenAndEdit, TypedDigitsLandInTheFileAndTheFileIsFreedOnExit)
{
    test_support::TempDir dir;
    const std::string path = dir.CreateFile("data.bin", std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    const std::vector<int> titles = MenuTitleCentres();
    ASSERT_EQ(titles.size(), 3u);

    ChooseFirstItemOf(titles[0]);
    // The toolkit's own Open dialog, in Russian like the rest; a typed
    // name and Enter choose it.
    ASSERT_NO_FATAL_FAILURE(EnterInOpenDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main)) << "the caption does not name the file";
    EXPECT_TRUE(test_support::IsLocked(path));

    // Hovering the character of offset 19 ('T') selects its hex cell.
    ASSERT_NO_FATAL_FAILURE(HoverCell(3, 1));
    Xdotool("type --delay 30 41");
    std::uint8_t written = 0;
    for (int i = 0; i < 100 && written != 0x41; ++i) {
        written = test_support::ReadFileBytesAt(path, 19, 1).at(0);
        if (written != 0x41)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(written, 0x41);
    EXPECT_EQ(test_support::ReadFileBytes(path).size(), 36u);
    EXPECT_EQ(test_support::ReadFileBytesAt(path, 18, 1).at(0), 'S');
    EXPECT_EQ(test_support::ReadFileBytesAt(path, 20, 1).at(0), 'U');
    // The highlight: row label 1 white on black.
    const RECT rowLabel = RowLabelRect(ORIGIN, 1);
    EXPECT_EQ(Hex(m_screen->RootPixel(m_main.x + rowLabel.left + 2, ClientTop() + rowLabel.top + 2)),
              Hex(BLACK));
    Screenshot("varnel-edit");

    Xdotool("key alt+F4");
    bool ended = false;
    for (int i = 0; i < 250 && !ended; ++i) {
        ended = !m_program.Running();
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ended) << "Alt+F4 did not end the program";
    EXPECT_FALSE(test_support::IsLocked(path));
    EXPECT_EQ(test_support::ReadFileBytesAt(path, 19, 1).at(0), 0x41);
}

TEST_F(OpenAndEdit, BackspaceWritesTheDigitLeftAndAnEmptyFileStaysEmpty)
{
    test_support::TempDir dir;
    const std::string path = dir.CreateFile("data.bin", std::string("0123456789abcdef"));
    const std::string empty = dir.CreateFile("empty.bin", std::string());
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main));

    ASSERT_NO_FATAL_FAILURE(HoverCell(2, 0));
    Xdotool("type --delay 30 41");
    EXPECT_TRUE(WaitForByte(path, 2, 0x41));
    Xdotool("key BackSpace");
    EXPECT_TRUE(WaitForByte(path, 2, 0x04)) << "41 less its last digit is 4";
    // The emptied cell writes nothing; a byte typed later elsewhere shows
    // that the change has been handled.
    Xdotool("key BackSpace");
    ASSERT_NO_FATAL_FAILURE(HoverCell(3, 0));
    Xdotool("type --delay 30 5A");
    EXPECT_TRUE(WaitForByte(path, 3, 0x5A));
    EXPECT_EQ(test_support::ReadFileBytesAt(path, 2, 1).at(0), 0x04);
    EXPECT_EQ(test_support::FileSize(path), 16u);

    // Open again, answer Yes, and take the empty file: every cell is past
    // its end, so hovering and typing change nothing.
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(MenuTitleCentres().at(0), "Down Return"));
    ASSERT_TRUE(WaitForWindow("Предупреждение", true));
    ASSERT_TRUE(WaitForKeyboard("Предупреждение")) << "the question did not take the keyboard";
    Xdotool("key Return");
    ASSERT_NO_FATAL_FAILURE(EnterInOpenDialog(empty));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + empty, true, &m_main));
    // A cell past the end lights up for no hover: the pointer's moves and
    // the keys are simply sent, in order.
    Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, 0, 0)) + " type --delay 30 12");
    Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, 1, 0)) + " type --delay 30 34");
    // The program handles its input in order: once Alt+F4 has ended it,
    // the keys before it have been handled too.
    Xdotool("key alt+F4");
    EXPECT_TRUE(WaitForExit()) << "Alt+F4 did not end the program";
    EXPECT_EQ(test_support::FileSize(empty), 0u);
    EXPECT_EQ(test_support::ReadFileBytesAt(path, 2, 2), std::vector<std::uint8_t>({0x04, 0x5A}));
}

}  // namespace
