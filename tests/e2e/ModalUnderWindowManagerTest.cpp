// Modal windows of the real program under a window manager (openbox), with
// real X input: a click on the main window while a box, the About dialog or
// the Open dialog is up gives the activation back to that window, so the
// next keys reach it; afterwards the keyboard is back in the cell that had
// it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr const char* QUESTION_CAPTION = "Предупреждение";
constexpr const char* ABOUT_CAPTION = "О программе";

class ModalUnderWindowManager : public ProgramUnderX {
protected:
    void SetUp() override
    {
        ProgramUnderX::SetUp();
        if (HasFatalFailure())
            return;
        if (!StartWindowManager())
            GTEST_SKIP() << "openbox is not installed or did not start (scripts/setup installs it)";
    }
    // Clicks the main window in its margin left of the grid, where no cell
    // takes the keyboard, and waits until the modal window is the active
    // one again and has the keyboard back.
    void ClickMainAndExpectActive(const std::string& modal)
    {
        const std::string point = std::to_string(m_main.x + 4) + " " + std::to_string(ClientTop() + CLIENT_HEIGHT / 2);
        const CommandResult click = Xdotool("mousemove " + point + " click 1");
        ASSERT_EQ(click.status, 0) << click.output;
        EXPECT_TRUE(WaitUntil([&] { return m_screen->ActiveWindowName() == modal; }, 5000))
            << "the click left the activation with " << m_screen->ActiveWindowName();
        EXPECT_TRUE(WaitForKeyboard(modal)) << "the keyboard stayed with " << m_screen->FocusedWindowName();
    }
};

TEST_F(ModalUnderWindowManager, AClickOnTheOwnerGivesTheActivationBackToTheModalWindow)
{
    test_support::TempDir dir;
    const std::string first = dir.CreateFile("first.bin", std::string(16, '\0'));
    const std::string second = dir.CreateFile("second.bin", std::string("abcdefghijklmnop"));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(first));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + first, true, &m_main));
    ASSERT_NO_FATAL_FAILURE(HoverCell(5, 0));
    Xdotool("type 4");
    ASSERT_TRUE(WaitForByte(first, 5, 0x04));

    // The close question: clicked away and back, Tab Return is its No.
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(MenuTitleCentres().at(0), "Down Return"));
    ASSERT_TRUE(WaitForWindow(QUESTION_CAPTION, true)) << "no question";
    ASSERT_NO_FATAL_FAILURE(ClickMainAndExpectActive(QUESTION_CAPTION));
    Xdotool("key Tab Return");
    EXPECT_TRUE(WaitForWindow(QUESTION_CAPTION, false)) << "the keys did not reach the question";
    // The keyboard is back in the cell, with the pointer away from it: its
    // second digit.
    ASSERT_TRUE(WaitForKeyboard("Varnel:  " + first)) << "the main window did not take the keyboard back";
    Xdotool("type 1");
    EXPECT_TRUE(WaitForByte(first, 5, 0x41)) << "the keyboard did not come back to the cell";

    // The About dialog: Escape after the click closes it.
    ChooseFirstItemOf(MenuTitleCentres().at(2));
    ASSERT_TRUE(WaitForWindow(ABOUT_CAPTION, true)) << "no About dialog";
    ASSERT_NO_FATAL_FAILURE(ClickMainAndExpectActive(ABOUT_CAPTION));
    Xdotool("key Escape");
    EXPECT_TRUE(WaitForWindow(ABOUT_CAPTION, false)) << "Escape did not reach the About dialog";

    // The Open dialog, after Yes: the path typed after the click is its.
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(MenuTitleCentres().at(0), "Down Return"));
    ASSERT_TRUE(WaitForWindow(QUESTION_CAPTION, true));
    ASSERT_TRUE(WaitForKeyboard(QUESTION_CAPTION)) << "the question did not take the keyboard";
    Xdotool("key Return");
    ASSERT_TRUE(WaitForWindow("Открыть", true)) << "no Open dialog";
    ASSERT_NO_FATAL_FAILURE(ClickMainAndExpectActive("Открыть"));
    ASSERT_NO_FATAL_FAILURE(EnterInOpenDialog(second));
    EXPECT_TRUE(WaitForWindow("Varnel:  " + second, true, &m_main)) << "the typed path did not reach the dialog";
    EXPECT_TRUE(test_support::IsLocked(second));
}

}  // namespace
