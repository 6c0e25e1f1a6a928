// Help > About in the real program, with real X input: the menu and its
// item are clicked, the About dialog looked at on the screen and closed
// with Escape, twice.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ProgramUnderX.h"

namespace {

constexpr const char* ABOUT_CAPTION = "О программе";

using AboutFromMenu = ProgramUnderX;

TEST_F(AboutFromMenu, ShowsTheTextCentredClosesWithEscapeThenAltF4EndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    const std::vector<int> titles = MenuTitleCentres();
    ASSERT_EQ(titles.size(), 3u) << "Файл, Отображение, Помощь";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ChooseFirstItemOf(titles[2]);
        WindowGeometry about;
        ASSERT_TRUE(WaitForWindow(ABOUT_CAPTION, true, &about)) << "no About dialog";
        EXPECT_NEAR(about.x + about.width / 2.0, m_main.x + m_main.width / 2.0, 1.0);
        EXPECT_NEAR(about.y + about.height / 2.0, m_main.y + m_main.height / 2.0, 1.0);

        // Wait for its text: "Varnel." at the top left of the static
        // control (7, 7 dialog units), then a blank line.
        const int textLeft = 10, textTop = 11;
        auto lineHasInk = [&](int top, int bottom) {
            const std::vector<std::uint32_t> strip =
                m_screen->Capture(about.x + textLeft, about.y + top, 120, bottom - top);
            for (std::uint32_t p : strip)
                if (IsInk(p))
                    return true;
            return false;
        };
        bool shown = false;
        for (int i = 0; i < 100 && !shown; ++i) {
            shown = lineHasInk(textTop, textTop + 14);
            if (!shown)
                Xdotool("sleep 0.02");
        }
        EXPECT_TRUE(shown) << "no text in the About dialog";
        EXPECT_FALSE(lineHasInk(textTop + 16, textTop + 26)) << "the second line is not empty";
        EXPECT_TRUE(lineHasInk(textTop + 30, textTop + 44)) << "no warning below the blank line";
        if (round == 0) {
            Screenshot("varnel-about");
            // A dialog of the main window, as the question box and the
            // Open dialog are: the window manager keeps it over its owner.
            const CommandResult mainId = Xdotool("search --name '^Varnel$'");
            const CommandResult aboutId = Xdotool(std::string("search --name '^") + ABOUT_CAPTION + "$'");
            ASSERT_EQ(mainId.status + aboutId.status, 0) << mainId.output << aboutId.output;
            const CommandResult props = RunCommand("DISPLAY=" + m_display.Name() + " xprop -id " + aboutId.output.substr(0, aboutId.output.find('\n')) +
                                                   " WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE");
            char mainHex[32];
            std::snprintf(mainHex, sizeof mainHex, "0x%lx", std::stoul(mainId.output));
            EXPECT_NE(props.output.find(std::string("window id # ") + mainHex), std::string::npos) << props.output;
            EXPECT_NE(props.output.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << props.output;
        }

        // The dialog has the keyboard: Escape closes it, and the main
        // window stays.
        ASSERT_TRUE(WaitForKeyboard(ABOUT_CAPTION)) << "the About dialog did not take the keyboard";
        Xdotool("key Escape");
        EXPECT_TRUE(WaitForWindow(ABOUT_CAPTION, false)) << "Escape did not close the About dialog";
        EXPECT_TRUE(m_screen->FindWindow("Varnel", &m_main));
        EXPECT_TRUE(m_program.Running());
    }

    // The main window takes the keyboard again: Alt+F4 closes it, and the
    // program ends with it.
    ASSERT_TRUE(WaitForKeyboard("Varnel")) << "the main window did not take the keyboard back";
    Xdotool("mousemove " + std::to_string(m_main.x + m_main.width / 2) + " " +
            std::to_string(ClientTop() + 200) + " key alt+F4");
    bool ended = false;
    for (int i = 0; i < 250 && !ended; ++i) {
        ended = !m_program.Running();
        if (!ended)
            Xdotool("sleep 0.02");
    }
    EXPECT_TRUE(ended) << "Alt+F4 did not end the program";
}

}  // namespace
