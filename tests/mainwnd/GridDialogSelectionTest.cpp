// The highlight follows the mouse over the cells; bytes typed into a hex
// cell go straight into the file. Real mouse and key events throughout.
#include <iterator>

#include "GridDialogFixture.h"
#include "controls/CellMessages.h"
#include "mainwnd/CellColors.h"
#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"
#include "tests/support/TestFiles.h"

namespace {

class GridSelectionTest : public GridDialogTest {
protected:
    void SetUp() override
    {
        GridDialogTest::SetUp();
        // The highlight is process-wide: start each case without one.
        m_dlg.ClearSelection();
    }

    bool Highlighted(const CCellLabel& label) const
    {
        return label.m_bkColor == CELL_BK_SELECTED && label.m_textColor == CELL_TEXT_SELECTED;
    }
    bool Normal(const CCellLabel& label) const
    {
        return label.m_bkColor == CELL_BK_NORMAL && label.m_textColor == CELL_TEXT_NORMAL;
    }
    // Exactly the three labels of the cell are highlighted, or none.
    void ExpectHighlightOnly(int column, int row)
    {
        int wrong = 0;
        for (int r = 0; r < GRID_ROWS; ++r)
            wrong += !(r == row ? Highlighted(m_dlg.m_rowLabels[r]) : Normal(m_dlg.m_rowLabels[r]));
        for (int c = 0; c < GRID_COLS; ++c)
            wrong += !(c == column ? Highlighted(m_dlg.m_colLabels[c]) : Normal(m_dlg.m_colLabels[c]));
        for (int c = 0; c < GRID_COLS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r) {
                const CCellLabel& cell = m_dlg.m_charLabels[c][r];
                wrong += !(c == column && r == row ? Highlighted(cell) : Normal(cell));
            }
        EXPECT_EQ(wrong, 0) << "highlight expected at " << column << "," << row;
        EXPECT_EQ(g_hasSelection, column >= 0 ? 1 : 0);
        if (column >= 0) {
            EXPECT_EQ(g_selCol, column);
            EXPECT_EQ(g_selRow, row);
        }
    }
    void ExpectSelection(const CCellEdit& cell, int start, int end)
    {
        int s = -1, e = -1;
        cell.GetSel(s, e);
        EXPECT_EQ(s, start);
        EXPECT_EQ(e, end);
    }
};

TEST_F(GridSelectionTest, HoveringACharacterCellHighlightsAndFocusesItsHexCell)
{
    OpenFile(m_files.CreateFile("page.bin", PatternBytes(320)));
    ExpectHighlightOnly(-1, -1);
    Hover(m_dlg.m_charLabels[3][2]);
    ExpectHighlightOnly(3, 2);
    EXPECT_EQ(CWnd::GetFocus(), &m_dlg.m_hexEdits[3][2]);
    ExpectSelection(m_dlg.m_hexEdits[3][2], 0, 2);
    // Painted white on black at the next paint.
    const CRect r = ClientRectOf(m_dlg, m_dlg.m_charLabels[3][2]);
    EXPECT_EQ(platform_testing::Pixel(&m_dlg, r.left, r.top), CELL_BK_SELECTED);
    const CRect row = ClientRectOf(m_dlg, m_dlg.m_rowLabels[2]);
    EXPECT_EQ(platform_testing::Pixel(&m_dlg, row.left + 1, row.top + 1), CELL_BK_SELECTED);
}

TEST_F(GridSelectionTest, HoveringAHexCellMovesTheHighlightButNotTheFocus)
{
    OpenFile(m_files.CreateFile("page.bin", PatternBytes(320)));
    Hover(m_dlg.m_charLabels[3][2]);
    Hover(m_dlg.m_hexEdits[5][7]);
    ExpectHighlightOnly(5, 7);
    EXPECT_EQ(CWnd::GetFocus(), &m_dlg.m_hexEdits[3][2]);
    ExpectSelection(m_dlg.m_hexEdits[3][2], 0, 2);
}

TEST_F(GridSelectionTest, LabelsWithoutACellAndTheDialogLeaveTheHighlight)
{
    OpenFile(m_files.CreateFile("page.bin", PatternBytes(320)));
    Hover(m_dlg.m_charLabels[6][9]);
    for (const CWnd* w : {static_cast<const CWnd*>(&m_dlg.m_rowLabels[0]),
                          static_cast<const CWnd*>(&m_dlg.m_colLabels[0]),
                          static_cast<const CWnd*>(&m_dlg.m_percentLabel),
                          static_cast<const CWnd*>(&m_dlg.m_encodingLabel)})
        Hover(*w);
    // The dialog's own surface, in the gap left of the hex cells.
    platform_testing::MouseMove(&m_dlg, 91, 100);
    platform_testing::ProcessEvents();
    ExpectHighlightOnly(6, 9);
}

TEST_F(GridSelectionTest, HoverReportsPastTheGridChangeNothingNegativeCellsClear)
{
    OpenFile(m_files.CreateFile("page.bin", PatternBytes(320)));
    Hover(m_dlg.m_charLabels[1][1]);
    m_dlg.SendMessage(WM_CELL_LABEL_HOVER, PackCell(16, 1), 0);
    m_dlg.SendMessage(WM_CELL_EDIT_HOVER, PackCell(1, 20), 0);
    m_dlg.SendMessage(WM_CELL_EDIT_HOVER, PackCell(0xFFFF, 0xFFFF), 0);
    ExpectHighlightOnly(1, 1);
    EXPECT_EQ(m_dlg.SelectCell(-1, 4, TRUE), 0);
    ExpectHighlightOnly(-1, -1);
    // The last position is kept, though it means nothing now.
    EXPECT_EQ(g_selCol, 1);
    Hover(m_dlg.m_charLabels[2][2]);
    ExpectHighlightOnly(2, 2);
}

TEST_F(GridSelectionTest, TypingFourThenOneWritesTwoBytesAndNoMore)
{
    Bytes bytes = PatternBytes(320);
    bytes[35] = 0x3F;
    const std::string path = m_files.CreateFile("page.bin", bytes);
    OpenFile(path);
    Hover(m_dlg.m_charLabels[3][2]);
    m_dlg.m_log.clear();
    TypeText("4");
    EXPECT_EQ(FileByteAt(path, 35), 0x04);
    TypeText("1");
    EXPECT_EQ(FileByteAt(path, 35), 0x41);
    // The third key is refused by the 2-character limit.
    TypeText("7");
    EXPECT_EQ(FileByteAt(path, 35), 0x41);
    EXPECT_EQ(m_dlg.Count(WM_CELL_EDIT_CHANGED), 2);
    EXPECT_EQ(m_dlg.Count(WM_CELL_EDIT_CHANGED, PackCell(3, 2)), 2);
    // Only these bytes changed, and the file kept its length.
    Bytes expected = bytes;
    expected[35] = 0x41;
    EXPECT_EQ(test_support::ReadFileBytes(path), expected);
    // The page and the character cell show the old byte until a refresh.
    EXPECT_EQ(m_dlg.m_page[35], 0x3F);
    EXPECT_EQ(LabelText(m_dlg.m_charLabels[3][2]), "?");
    Press(VK_HOME);
    EXPECT_EQ(LabelText(m_dlg.m_charLabels[3][2]), "A");
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[3][2]), "41");
}

// A typed digit repaints its hex cell and nothing else, and only that
// cell's rectangle goes to the screen.
TEST_F(GridSelectionTest, ATypedDigitFlushesOnlyItsCell)
{
    const std::string path = m_files.CreateFile("page.bin", PatternBytes(320));
    OpenFile(path);
    Hover(m_dlg.m_charLabels[3][2]);
    const int flushes = platform_testing::FlushCount(&m_dlg);
    TypeText("4");
    EXPECT_EQ(FileByteAt(path, 35), 0x04);
    EXPECT_EQ(platform_testing::FlushCount(&m_dlg), flushes + 1);
    const CRect cell = ClientRectOf(m_dlg, m_dlg.m_hexEdits[3][2]);
    EXPECT_EQ(platform_testing::LastFlushArea(&m_dlg), long(cell.Width()) * cell.Height());
}

TEST_F(GridSelectionTest, MovingWithinTheCellSelectsTheDigitsAgain)
{
    const std::string path = m_files.CreateFile("page.bin", PatternBytes(320));
    OpenFile(path);
    Hover(m_dlg.m_charLabels[3][2]);
    TypeText("4");
    EXPECT_EQ(FileByteAt(path, 35), 0x04);
    const CRect r = ClientRectOf(m_dlg, m_dlg.m_charLabels[3][2]);
    platform_testing::MouseMove(&m_dlg, r.left + 2, r.top + 3);
    platform_testing::ProcessEvents();
    TypeText("1");
    EXPECT_EQ(FileByteAt(path, 35), 0x01);
}

TEST_F(GridSelectionTest, BackspaceWritesWhatIsLeftAndAnEmptyCellNothing)
{
    const std::string path = m_files.CreateFile("page.bin", PatternBytes(320));
    OpenFile(path);
    Hover(m_dlg.m_charLabels[0][4]);
    TypeText("41");
    ASSERT_EQ(FileByteAt(path, 64), 0x41);
    Press(VK_BACK, "\b");
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[0][4]), "4");
    EXPECT_EQ(FileByteAt(path, 64), 0x04);
    m_dlg.m_log.clear();
    Press(VK_BACK, "\b");
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[0][4]), "");
    EXPECT_EQ(m_dlg.Count(WM_CELL_EDIT_CHANGED), 1);
    EXPECT_EQ(FileByteAt(path, 64), 0x04);
}

TEST_F(GridSelectionTest, TheByteGoesToTheReportingCellWhateverIsHighlighted)
{
    const std::string path = m_files.CreateFile("page.bin", PatternBytes(1000));
    OpenFile(path);
    Press(VK_DOWN);
    Hover(m_dlg.m_charLabels[1][1]);
    // A click gives another cell the focus; the highlight stays.
    const CRect r = ClientRectOf(m_dlg, m_dlg.m_hexEdits[7][9]);
    platform_testing::Click(&m_dlg, r.left + 3, r.top + 8);
    platform_testing::ProcessEvents();
    ASSERT_EQ(CWnd::GetFocus(), &m_dlg.m_hexEdits[7][9]);
    m_dlg.m_hexEdits[7][9].SetSel(0, 2);
    TypeText("e");
    EXPECT_EQ(FileByteAt(path, 16 + 9 * 16 + 7), 0x0E);
    EXPECT_EQ(FileByteAt(path, 16 + 1 * 16 + 1), PatternByte(33));
    ExpectHighlightOnly(1, 1);
}

// What typed digits write: the byte they read in base 16, values of 0x80
// and above whole. (Texts a cell refuses are the hex input tests'.)
TEST_F(GridSelectionTest, TypedDigitsWriteTheByteTheyRead)
{
    const std::string path = m_files.CreateFile("page.bin", PatternBytes(320));
    OpenFile(path);
    struct Case {
        const char* typed;
        int byte;
    };
    const Case cases[] = {{"80", 0x80}, {"C8", 0xC8}, {"ff", 0xFF}, {"7F", 0x7F}, {"00", 0x00}, {"9", 0x09}};
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.typed);
        Hover(m_dlg.m_charLabels[i][0]);
        TypeText(c.typed);
        EXPECT_EQ(FileByteAt(path, std::uint64_t(i)), c.byte);
    }
}

TEST_F(GridSelectionTest, ChangesWhileNoFileIsOpenAreIgnored)
{
    EXPECT_EQ(m_dlg.SendMessage(WM_CELL_EDIT_CHANGED, PackCell(0, 0), 0), 1);
    const std::string path = m_files.CreateFile("page.bin", PatternBytes(320));
    OpenFile(path);
    m_dlg.m_hexEdits[0][0].EnableNotify(FALSE);
    m_dlg.m_hexEdits[0][0].SetWindowText("");
    m_dlg.m_hexEdits[0][0].EnableNotify(TRUE);
    EXPECT_EQ(m_dlg.SendMessage(WM_CELL_EDIT_CHANGED, PackCell(0, 0), 0), 1);
    // A report naming no cell of the grid is not written anywhere.
    EXPECT_EQ(m_dlg.SendMessage(WM_CELL_EDIT_CHANGED, PackCell(16, 0), 0), 1);
    EXPECT_EQ(test_support::ReadFileBytes(path), PatternBytes(320));
}

TEST_F(GridSelectionTest, AChangeOfACellPastTheEndIsIgnoredAndSaysSo)
{
    const std::string path = m_files.CreateFile("short.bin", PatternBytes(100));
    OpenFile(path);
    // Offsets 99 and 100: the last byte, and the first cell past the end.
    CCellEdit& last = m_dlg.m_hexEdits[3][6];
    CCellEdit& beyond = m_dlg.m_hexEdits[4][6];
    ASSERT_FALSE(beyond.IsWindowEnabled());
    beyond.SetWindowText("41");  // reported like a keystroke
    EXPECT_EQ(m_dlg.SendMessage(WM_CELL_EDIT_CHANGED, PackCell(4, 6), 0), 1);
    EXPECT_EQ(test_support::ReadFileBytes(path), PatternBytes(100));

    last.SetWindowText("41");
    EXPECT_EQ(m_dlg.SendMessage(WM_CELL_EDIT_CHANGED, PackCell(3, 6), 0), 0);
    EXPECT_EQ(FileByteAt(path, 99), 0x41);
    EXPECT_EQ(test_support::ReadFileBytes(path).size(), 100u);
}

TEST_F(GridSelectionTest, NavigationAndEncodingKeepTheHighlightInPlace)
{
    OpenFile(m_files.CreateFile("page.bin", PatternBytes(1000)));
    Hover(m_dlg.m_charLabels[4][4]);
    Press(VK_NEXT);
    m_dlg.SendMessage(WM_COMMAND, ID_ENCODING_DOS, 0);
    ExpectHighlightOnly(4, 4);
}

}  // namespace
