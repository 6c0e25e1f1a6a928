// The whole program as a screen reader sees it: on a desktop with the
// accessibility bus switched on, a reader's client (pyatspi) walks the
// running program's tree for a row address, and after a hover by real X
// input finds the hex cell that took the focus, with its text and its
// row and column as its description.
#include <gtest/gtest.h>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"

namespace {

class ScreenReader : public ProgramUnderX {
protected:
    // The reader's client, on the same display and buses as the program.
    CommandResult ReadTree(const std::string& arguments) { return Reader("screen_reader.py", arguments); }
};

TEST_F(ScreenReader, FindsTheRowAddressAndTheHexCellAHoverFocused)
{
    test_support::TempDir dir;
    std::string bytes(400, '\x11');
    bytes[2 * 16 + 3] = '\x3F';
    const std::string path = dir.CreateFile("page.bin", bytes);
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());

    const CommandResult label = ReadTree("label 0x00000000");
    ASSERT_EQ(label.status, 0) << label.output;
    EXPECT_NE(label.output.find("name: 0x00000000\n"), std::string::npos) << label.output;

    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main)) << "the file did not open";
    const CommandResult hover = Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, 3, 2)));
    ASSERT_EQ(hover.status, 0) << hover.output;

    const CommandResult focused = ReadTree("focused 3F");
    ASSERT_EQ(focused.status, 0) << focused.output;
    EXPECT_NE(focused.output.find("text: 3F\n"), std::string::npos) << focused.output;
    EXPECT_NE(focused.output.find("description: 0x00000020 03\n"), std::string::npos) << focused.output;
}

}  // namespace
