// A window moved between screens of different scales: the two offscreen
// screens of TwoScreens.json, side by side, the right one scaled by 2 as a
// user's QT_SCREEN_SCALE_FACTORS does it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <vector>

#include "TestWindows.h"
#include "platform/public/CFont.h"
#include "platform/testing/PlatformTesting.h"

using namespace platform_testing;

namespace {

// The surface follows the screen the window is on: twice the pixels each
// way on the right screen, painted as drawing gives them at that scale,
// and back again on the left one.
TEST(Screens, AWindowMovedToAScreenOfAnotherScalePaintsAtThatScale)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the platform was not given TwoScreens.json";
    ASSERT_EQ(QGuiApplication::screens()[1]->devicePixelRatio(), 2.0) << "the right screen is not scaled";
    ForgetKeptPictures();
    CWnd top;
    ASSERT_TRUE(CreateTopLevel(top, 40, 40, 200, 120));
    CFont tahoma;
    CreateTahoma(tahoma, 13);
    TextWnd cells[3];
    const char* texts[] = {"A7", "0F", "x"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(CreateChild(cells[i], top, 10 + 30 * i, 10, 24, 16));
        cells[i].m_text = texts[i];
        cells[i].m_font = &tahoma;
        cells[i].m_bk = RGB(255, 255, 200 + 20 * i);
    }
    ProcessEvents();
    struct Place {
        int x;
        int scale;
    };
    for (const Place place : {Place{1040, 2}, Place{40, 1}, Place{1040, 2}}) {
        SCOPED_TRACE(place.x);
        top.MoveWindow(place.x, 40, 200, 120);
        ProcessEvents();
        ASSERT_EQ(SurfaceWidth(&top), 200);
        const std::vector<std::uint32_t> shown = DevicePixels(&top);
        ASSERT_EQ(shown.size(), std::size_t(200 * place.scale) * std::size_t(120 * place.scale))
            << "the surface kept the scale of the screen it came from";
        SetCellImagesEnabled(false);
        top.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const std::vector<std::uint32_t> drawn = DevicePixels(&top);
        SetCellImagesEnabled(true);
        // Not EXPECT_EQ: a failure would print the surface.
        EXPECT_TRUE(shown == drawn) << "what the move left is not the windows painted at the new scale";
    }
    top.DestroyWindow();
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" VARNEL_TWO_SCREENS, 1);
    setenv("QT_SCREEN_SCALE_FACTORS", "one=1;two=2", 1);
    EnsureApplication();
    const int result = RUN_ALL_TESTS();
    EndApplication();
    return result;
}
