// The menu bar from the keyboard in the real program, with real X keys:
// F10 or Alt alone highlights the first title on the screen, Down opens its
// menu, Escape closes it and leaves the title highlighted, a second Escape
// leaves menu mode, and the next key reaches the grid; F10 and arrows
// choose Помощь > О программе.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

using MenuKeys = ProgramUnderX;

TEST_F(MenuKeys, F10OrAltAloneHighlightsTheFirstTitleAndEscapesLeaveStepByStep)
{
    test_support::TempDir dir;
    const std::string file = dir.CreateFile("data.bin", std::string(32, '\0'));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(file));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + file, true, &m_main));
    const std::vector<int> titles = MenuTitleCentres();
    ASSERT_EQ(titles.size(), 3u);

    // The first title, and the grid right under it where its menu opens.
    const int titleLeft = titles[0] - 25, titleWidth = 50;
    const std::vector<std::uint32_t> titleAtRest = CaptureAtRest(titleLeft, m_main.y, titleWidth, MenuHeight());
    const int menuTop = m_main.y + MenuHeight() + 2;
    const std::vector<std::uint32_t> gridAtRest = CaptureAtRest(titleLeft, menuTop, 60, 16);
    auto titleLit = [&] { return m_screen->Capture(titleLeft, m_main.y, titleWidth, MenuHeight()) != titleAtRest; };
    auto menuOpen = [&] { return m_screen->Capture(titleLeft, menuTop, 60, 16) != gridAtRest; };

    struct Case {
        const char* name;
        const char* enter;
        int column;          // of the cell that has the keyboard
        std::uint8_t digit;  // typed into it after leaving
    } cases[] = {{"F10", "F10", 3, 0x04}, {"Alt alone", "alt", 4, 0x05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keyboard in the hex cell of the column's byte.
        ASSERT_NO_FATAL_FAILURE(HoverCell(c.column, 0));
        Xdotool(std::string("key ") + c.enter);
        ASSERT_TRUE(WaitUntil(titleLit, 5000)) << "the first title is not highlighted";
        EXPECT_FALSE(menuOpen()) << "the menu opened at once";
        if (c.digit == 0x04)
            Screenshot("varnel-menu-mode");
        Xdotool("key Down");
        ASSERT_TRUE(WaitUntil(menuOpen, 5000)) << "Down did not open the menu";
        Xdotool("key Escape");
        ASSERT_TRUE(WaitUntil([&] { return !menuOpen(); }, 5000)) << "Escape did not close the menu";
        EXPECT_TRUE(titleLit()) << "the first Escape left menu mode";
        Xdotool("key Escape");
        EXPECT_TRUE(WaitUntil([&] { return !titleLit(); }, 5000)) << "the second Escape did not leave menu mode";
        // The next key is the grid's: the cell's first digit is written.
        Xdotool("type " + std::to_string(c.digit));
        EXPECT_TRUE(WaitForByte(file, std::uint64_t(c.column), c.digit)) << "the key after menu mode was lost";
    }

    // F10, Left (round to the last title), Down, Return: the About dialog.
    Xdotool("key --delay 80 F10 Left Down Return");
    WindowGeometry about;
    EXPECT_TRUE(WaitForWindow("О программе", true, &about)) << "the keys did not choose О программе";
    ASSERT_TRUE(WaitForKeyboard("О программе")) << "the About dialog did not take the keyboard";
    Xdotool("key Escape");
    EXPECT_TRUE(WaitForWindow("О программе", false));
}

// Keys sent at once, with no pause for the menu or its submenu to show,
// choose from the submenu: Отображение > Кодировка символов > DOS, then
// Win, by turns.
TEST_F(MenuKeys, KeysSentAtOnceChooseFromTheEncodingSubmenu)
{
    test_support::TempDir dir;
    const std::string file = dir.CreateFile("data.bin", std::string(32, '\0'));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(file));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + file, true, &m_main));
    const RECT label = EncodingLabelRect(ORIGIN);
    const std::vector<std::uint32_t> win = CaptureAtRest(m_main.x + label.left, ClientTop() + label.top,
                                                         label.right - label.left, label.bottom - label.top);
    for (int i = 0; i < 6; ++i) {
        const bool dos = i % 2 == 0;
        SCOPED_TRACE(std::string("round ") + std::to_string(i) + (dos ? ", DOS" : ", Win"));
        const CommandResult keys =
            Xdotool(std::string("key --delay 0 F10 Right Down Right ") + (dos ? "Down " : "") + "Return");
        ASSERT_EQ(keys.status, 0) << keys.output;
        EXPECT_TRUE(WaitUntil([&] { return (CaptureClient(label) == win) != dos; }))
            << "the label does not read " << (dos ? "DOS" : "Win");
    }
}

}  // namespace
