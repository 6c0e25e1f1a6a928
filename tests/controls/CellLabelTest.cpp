// What a label tells its parent about the mouse, from real mouse input.
#include "ControlsFixture.h"

#include <cstring>
#include <type_traits>

#include "controls/CellMessages.h"
#include "platform/public/CFont.h"
#include "platform/testing/PlatformTesting.h"

namespace pt = platform_testing;

namespace {

using CellLabelMouse = ControlsTest;

TEST_F(CellLabelMouse, EveryMoveOverACellSendsItsHover)
{
    CCellLabel& label = MakeLabel(40, 30, 12, 16);
    label.SetCell(3, 2);
    pt::ProcessEvents();
    // Drops whatever creating and showing the label logged, so that only the mouse counts.
    m_parent.m_log.clear();

    // Points are in the parent's client area. The label covers x 40 to 51 and y 30 to 45, so all
    // three fall on it.
    pt::MouseMove(&m_parent, 41, 31);
    pt::MouseMove(&m_parent, 45, 38);
    pt::MouseMove(&m_parent, 50, 44);
    pt::ProcessEvents();

    // The column is in the high word and the row in the low one: cell (3, 2) gives 3 * 0x10000 + 2
    // = 0x30002.
    const CellMessage hover{WM_CELL_LABEL_HOVER, 0x30002, 0, ""};
    EXPECT_EQ(m_parent.m_log, (CellMessages{hover, hover, hover}));
}

TEST_F(CellLabelMouse, ALabelWithoutACellSendsNoHoverButStillItsClick)
{
    struct Case {
        const char* name;
        int column, row;
    };
    const Case cases[] = {{"no cell", -1, -1}, {"no row", 3, -1}, {"no column", -1, 2}};
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCellLabel& label = MakeLabel(x, 30, 20, 16);
        // The first case never calls SetCell, so it tests the values a new label starts with.
        if (c.column != -1 || c.row != -1)
            label.SetCell(c.column, c.row);
        pt::ProcessEvents();
        m_parent.m_log.clear();

        pt::MouseMove(&m_parent, x + 2, 32);
        pt::MouseMove(&m_parent, x + 10, 40);
        pt::Click(&m_parent, x + 10, 40);
        pt::ProcessEvents();

        // The two moves must add nothing, and a single -1 is enough to silence them.
        EXPECT_EQ(m_parent.m_log, (CellMessages{{WM_CELL_LABEL_CLICK, 0, 0, ""}}));
        // Earlier labels stay on the parent, so each new one needs its own place: 20 wide at x =
        // 10, 40 and 70.
        x += 30;
    }
}

TEST_F(CellLabelMouse, ACellClickedSendsItsClickWithoutTheCell)
{
    CCellLabel& label = MakeLabel(40, 30, 12, 16);
    label.SetCell(15, 19);
    pt::ProcessEvents();
    pt::MouseMove(&m_parent, 45, 38);
    pt::ProcessEvents();
    // The move onto the cell has logged its hover; clearing it leaves the click alone to be
    // checked.
    m_parent.m_log.clear();

    pt::MouseButton(&m_parent, 45, 38, true);
    pt::MouseButton(&m_parent, 45, 38, false);
    pt::ProcessEvents();

    // A click that carried its cell would have wParam 0xF0013 here, for column 15 and row 19.
    EXPECT_EQ(m_parent.m_log, (CellMessages{{WM_CELL_LABEL_CLICK, 0, 0, ""}}));
}

TEST_F(CellLabelMouse, ADisabledLabelHearsNothing)
{
    CCellLabel& label = MakeLabel(40, 30, 12, 16);
    // With a cell set, a missing hover can only be due to the label being disabled.
    label.SetCell(3, 2);
    label.EnableWindow(FALSE);
    pt::ProcessEvents();
    m_parent.m_log.clear();

    pt::MouseMove(&m_parent, 45, 38);
    pt::Click(&m_parent, 45, 38);
    pt::ProcessEvents();

    EXPECT_TRUE(m_parent.m_log.empty()) << testing::PrintToString(m_parent.m_log);
}

}  // namespace

namespace {

using CellLabelState = ControlsTest;

// A label owns its font; a copy would delete it twice.
static_assert(!std::is_copy_constructible_v<CCellLabel> && !std::is_copy_assignable_v<CCellLabel>);

// Every label draws in one font: a 14-pixel cell of Tahoma, everything
// else left to the font mapper.
TEST_F(CellLabelState, ANewLabelMakesItsFontFromTahomaOfFourteenPixelCells)
{
    LOGFONT expected;
    // memcmp below looks at every byte, including those after the end of the face name, so they
    // all have to start as zero.
    std::memset(&expected, 0, sizeof expected);
    expected.lfHeight = 14;
    expected.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(expected.lfFaceName, "Tahoma");

    // No window is created: the font must exist once the constructor is done.
    CCellLabel label;
    EXPECT_EQ(std::memcmp(&label.m_logFont, &expected, sizeof expected), 0);
    ASSERT_NE(label.m_pFont, nullptr);
    LOGFONT made;
    // Reads the description back from the font object, which shows that it was made from m_logFont
    // and not just stored beside it.
    ASSERT_NE(label.m_pFont->GetLogFont(&made), 0);
    EXPECT_EQ(std::memcmp(&made, &expected, sizeof expected), 0);
    EXPECT_EQ(label.m_bkColor, COLORREF(0xFFFFFF));
    EXPECT_EQ(label.m_textColor, COLORREF(0));
    EXPECT_EQ(label.m_align, 0);
    EXPECT_EQ(label.m_col, -1);
    EXPECT_EQ(label.m_row, -1);
    EXPECT_TRUE(label.m_text.IsEmpty());
}

}  // namespace
