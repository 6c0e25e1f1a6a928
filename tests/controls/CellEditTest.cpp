// What a hex cell tells its parent, from real input, and how it reads its
// text as a byte.
#include "ControlsFixture.h"

#include "controls/CellMessages.h"
#include "platform/testing/PlatformTesting.h"

namespace pt = platform_testing;

namespace {

using CellEdit = ControlsTest;

CellMessage Changed(WPARAM cell, const char* text) { return {WM_CELL_EDIT_CHANGED, cell, 0, text}; }

TEST_F(CellEdit, MouseMovesSendTheHoverWithTheCellOrAllOnesWithoutOne)
{
    MakeEdit(10, 10);
    CCellEdit& cell = MakeEdit(40, 10);
    cell.SetCell(15, 19);
    pt::ProcessEvents();
    m_parent.m_log.clear();

    pt::MouseMove(&m_parent, 12, 12);
    pt::MouseMove(&m_parent, 20, 18);
    pt::MouseMove(&m_parent, 45, 15);
    pt::ProcessEvents();

    const CellMessage noCell{WM_CELL_EDIT_HOVER, 0xFFFFFFFF, 0, ""};
    const CellMessage lastCell{WM_CELL_EDIT_HOVER, 0xF0013, 0, ""};
    EXPECT_EQ(m_parent.m_log, (CellMessages{noCell, noCell, lastCell}));
}

TEST_F(CellEdit, TypingOverTheSelectionReportsEveryChangeWithItsText)
{
    CCellEdit& edit = MakeEdit(10, 10);
    edit.SetCell(3, 2);
    edit.EnableNotify(0);
    edit.SetWindowText("00");
    edit.EnableNotify(1);
    m_parent.m_textSource = &edit;
    edit.SetFocus();
    edit.SetSel(0, -1);
    pt::ProcessEvents();
    m_parent.m_log.clear();

    pt::Type(&m_parent, "41");
    pt::ProcessEvents();
    EXPECT_EQ(m_parent.m_log, (CellMessages{Changed(0x30002, "4"), Changed(0x30002, "41")}));
    EXPECT_EQ(edit.GetByteValue(), 0x41);

    // The limit of two refuses a third character: no change, no report.
    m_parent.m_log.clear();
    pt::Type(&m_parent, "7");
    pt::ProcessEvents();
    EXPECT_TRUE(m_parent.m_log.empty()) << testing::PrintToString(m_parent.m_log);
    EXPECT_EQ(edit.GetByteValue(), 0x41);

    // Deleting the last character is a change too, and leaves no value.
    pt::Key(&m_parent, VK_BACK, "\b");  // as the toolkit delivers Backspace
    pt::Key(&m_parent, VK_BACK, "\b");  // as the toolkit delivers Backspace
    pt::ProcessEvents();
    EXPECT_EQ(m_parent.m_log, (CellMessages{Changed(0x30002, "4"), Changed(0x30002, "")}));
    EXPECT_EQ(edit.GetByteValue(), -1);
}

TEST_F(CellEdit, ATextSetByTheProgramIsReportedOnlyWhileNotifying)
{
    CCellEdit& edit = MakeEdit(10, 10);
    edit.SetCell(7, 11);
    m_parent.m_textSource = &edit;
    pt::ProcessEvents();
    m_parent.m_log.clear();

    edit.EnableNotify(0);
    edit.SetWindowText("12");
    edit.SetWindowText("");
    EXPECT_TRUE(m_parent.m_log.empty()) << testing::PrintToString(m_parent.m_log);

    edit.EnableNotify(1);
    edit.SetWindowText("34");
    EXPECT_EQ(m_parent.m_log, (CellMessages{Changed(0x7000B, "34")})) << "sent before SetWindowText returns";
}

TEST_F(CellEdit, TypingWhileNotNotifyingChangesTheTextButSendsNothing)
{
    CCellEdit& edit = MakeEdit(10, 10);
    edit.SetCell(0, 0);
    edit.EnableNotify(0);
    edit.SetFocus();
    pt::ProcessEvents();
    m_parent.m_log.clear();

    pt::Type(&m_parent, "a");
    pt::ProcessEvents();

    EXPECT_TRUE(m_parent.m_log.empty()) << testing::PrintToString(m_parent.m_log);
    EXPECT_EQ(edit.GetByteValue(), 10);
}

TEST_F(CellEdit, GetByteValueReadsTheTextAsStrtoulInBase16)
{
    struct Case {
        const char* text;
        int want;
    };
    const Case cases[] = {
        {"", -1},
        {"4", 4},
        {"41", 0x41},
        {"ff", 255},
        {"FF", 255},
        {"a", 10},
        {"g", 0},
        {"x", 0},
        {"-", 0},
        {"+", 0},
        {"0x", 0},
        {" 7", 7},
        {"7g", 7},
        {"-1", -1},
        {"-2", -2},
        // Longer texts, which the limit of two keeps out of a grid cell:
        // the prefix, a sign and the 32-bit width of the result.
        {"0x1F", 0x1F},
        {"+A", 10},
        {"\t\n 5", 5},
        {"FFFFFFFF", -1},
        {"-FFFFFFFF", 1},
        {"123456789", -1},
        {"-100000000", -1},
        {"7FFFFFFF", 0x7FFFFFFF},
    };
    CCellEdit& edit = MakeEdit(10, 10, 21, 16, 0);
    edit.EnableNotify(0);
    for (const Case& c : cases) {
        edit.SetWindowText(c.text);
        EXPECT_EQ(edit.GetByteValue(), c.want) << '"' << c.text << '"';
    }
}

}  // namespace
