// The whole program as a screen reader sees it: on a desktop with the
// accessibility bus switched on, a reader's client (pyatspi) walks the
// running program's tree for a row address, and after a hover by real X
// input finds the hex cell that took the focus, with its text and its
// row and column as its description.
#include <gtest/gtest.h>

#include "ProgramUnderX.h"
#include "ReaderDesktop.h"
#include "tests/support/TempDir.h"

namespace {

class ScreenReader : public ProgramUnderX {
protected:
    void SetUp() override
    {
        ProgramUnderX::SetUp();
        if (HasFatalFailure())
            return;
        if (RunCommand("/usr/bin/python3 -c 'import pyatspi'").status != 0)
            GTEST_SKIP() << "python3-pyatspi is not installed (scripts/setup installs it)";
        if (!m_desktop.Start(m_display.Name()))
            GTEST_SKIP() << "no desktop for a screen reader: " << m_desktop.Missing();
    }
    void TearDown() override
    {
        m_program.Stop();
        m_desktop.Stop();
        ProgramUnderX::TearDown();
    }

    // The reader's client, on the same display and buses as the program.
    CommandResult Reader(const std::string& arguments)
    {
        std::string line;
        for (const std::string& setting : m_desktop.Environment())
            line += "'" + setting + "' ";
        return RunCommand("env " + line + "/usr/bin/python3 " SCREEN_READER_PY " " + arguments);
    }

    ReaderDesktop m_desktop;
};

TEST_F(ScreenReader, FindsTheRowAddressAndTheHexCellAHoverFocused)
{
    test_support::TempDir dir;
    std::string bytes(400, '\x11');
    bytes[2 * 16 + 3] = '\x3F';
    const std::string path = dir.CreateFile("page.bin", bytes);
    StartAndWaitForPaint({.env = m_desktop.Environment()});

    const CommandResult label = Reader("label 0x00000000");
    ASSERT_EQ(label.status, 0) << label.output;
    EXPECT_NE(label.output.find("name: 0x00000000\n"), std::string::npos) << label.output;

    OpenThroughDialog(path);
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main)) << "the file did not open";
    const CommandResult hover = Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, 3, 2)));
    ASSERT_EQ(hover.status, 0) << hover.output;

    const CommandResult focused = Reader("focused 3F");
    ASSERT_EQ(focused.status, 0) << focused.output;
    EXPECT_NE(focused.output.find("text: 3F\n"), std::string::npos) << focused.output;
    EXPECT_NE(focused.output.find("description: 0x00000020 03\n"), std::string::npos) << focused.output;
}

}  // namespace
