// Key routing and the messages the cells send: real key and mouse events
// through the dialog's surface, checked against what the dialog receives.
#include "GridDialogFixture.h"
#include "controls/CellMessages.h"
#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"

namespace {

// The middle in the dialog's client coordinates, which MouseMove expects. Division rounds down: a
// hex cell from 94 to 115 gives x = 104.
CPoint CentreOf(const CWnd& dialog, const CWnd& cell)
{
    const CRect r = ClientRectOf(dialog, cell);
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST_F(GridDialogTest, RefreshSendsNoChangeReports)
{
    OpenFile(m_files.CreateFile("thousand.bin", PatternBytes(1000)));
    // Drops what opening the file logged, so the count below covers only the refresh, the three
    // page moves and the encoding switch.
    m_dlg.m_log.clear();
    m_dlg.RefreshView();
    Press(VK_NEXT);
    Press(VK_END);
    Press(VK_HOME);
    m_dlg.SendMessage(WM_COMMAND, ID_ENCODING_DOS, 0);
    EXPECT_EQ(m_dlg.Count(WM_CELL_EDIT_CHANGED), 0);

    // The same texts set with the reports on do reach the dialog, one per cell.
    m_dlg.m_log.clear();
    m_dlg.m_hexEdits[3][2].SetWindowText("41");
    EXPECT_EQ(m_dlg.Count(WM_CELL_EDIT_CHANGED), 1);
    // Together with the total of one above, this shows that the only report names column 3, row 2.
    EXPECT_EQ(m_dlg.Count(WM_CELL_EDIT_CHANGED, PackCell(3, 2)), 1);
}

TEST_F(GridDialogTest, TabEnterAndEscapeDoNothingInTheMainWindow)
{
    // 640 bytes are two pages of 320, so the view has room to move and the offset check at the end
    // means something.
    const std::string path = m_files.CreateFile("page.bin", PatternBytes(640));
    OpenFile(path);
    // At offset 0 this cell stands for byte 2 * 16 + 3 = 35, the one read back from the file at
    // the end.
    m_dlg.m_hexEdits[3][2].SetFocus();
    const std::string text = WindowText(m_dlg.m_hexEdits[3][2]);
    m_dlg.m_log.clear();
    for (UINT vk : {VK_TAB, VK_RETURN, VK_ESCAPE}) {
        Press(vk);
        EXPECT_EQ(CWnd::GetFocus(), &m_dlg.m_hexEdits[3][2]) << vk;
        EXPECT_NE(m_dlg.m_hWnd, nullptr) << vk;
        EXPECT_TRUE(m_dlg.IsWindowVisible()) << vk;
    }
    // A dialog normally turns Enter into IDOK and Escape into IDCANCEL; neither command may reach
    // the window procedure.
    EXPECT_EQ(m_dlg.Count(WM_COMMAND, IDOK), 0);
    EXPECT_EQ(m_dlg.Count(WM_COMMAND, IDCANCEL), 0);
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[3][2]), text);
    EXPECT_EQ(m_dlg.m_viewOffset, 0u);
    EXPECT_EQ(FileByteAt(path, 35), PatternByte(35));
}

TEST_F(GridDialogTest, NavigationKeysAreConsumedWhicheverCellHasTheFocus)
{
    OpenFile(m_files.CreateFile("page.bin", PatternBytes(1000)));
    CCellEdit& cell = m_dlg.m_hexEdits[5][7];
    cell.SetFocus();
    Press(VK_DOWN);
    EXPECT_EQ(m_dlg.m_viewOffset, 16u);
    Press(VK_NEXT);
    // A page step is 304 bytes, 19 of the 20 rows, so one row stays in sight: 16 + 304 = 320, and
    // Page Up goes back to 16.
    EXPECT_EQ(m_dlg.m_viewOffset, 320u);
    Press(VK_PRIOR);
    EXPECT_EQ(m_dlg.m_viewOffset, 16u);
    Press(VK_UP);
    EXPECT_EQ(m_dlg.m_viewOffset, 0u);
    EXPECT_EQ(CWnd::GetFocus(), &cell);
    // End in the edit itself would put its caret after the two digits;
    // consumed, it only moves the page, whose new text leaves the caret
    // at the start.
    cell.SetSel(1, 1);
    Press(VK_END);
    // The last page ends with the last byte: 1000 - 320 = 680. That is no multiple of 16, so the
    // view need not start on a row boundary.
    EXPECT_EQ(m_dlg.m_viewOffset, 680u);
    int start = -1, end = -1;
    cell.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(CWnd::GetFocus(), &cell);
}

TEST_F(GridDialogTest, LeftAndRightReachTheFocusedCell)
{
    OpenFile(m_files.CreateFile("page.bin", PatternBytes(320)));
    CCellEdit& cell = m_dlg.m_hexEdits[0][0];
    cell.SetFocus();
    // The caret starts before the first digit, so Right has to bring it to 1 and Left back to 0.
    cell.SetSel(0, 0);
    Press(VK_RIGHT);
    int start = -1, end = -1;
    cell.GetSel(start, end);
    EXPECT_EQ(start, 1);
    Press(VK_LEFT);
    cell.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(m_dlg.m_viewOffset, 0u);
}

TEST_F(GridDialogTest, CellsReportTheCellTheyStandFor)
{
    OpenFile(m_files.CreateFile("page.bin", PatternBytes(320)));
    m_dlg.m_log.clear();
    CPoint p = CentreOf(m_dlg, m_dlg.m_charLabels[3][2]);
    platform_testing::MouseMove(&m_dlg, p.x, p.y);
    p = CentreOf(m_dlg, m_dlg.m_charLabels[15][19]);
    platform_testing::MouseMove(&m_dlg, p.x, p.y);
    p = CentreOf(m_dlg, m_dlg.m_hexEdits[5][7]);
    platform_testing::MouseMove(&m_dlg, p.x, p.y);
    platform_testing::ProcessEvents();
    // The literal pins the packing itself, column 3 in the high word and row 2 in the low word;
    // the checks below rely on PackCell.
    EXPECT_EQ(m_dlg.Count(WM_CELL_LABEL_HOVER, 0x30002), 1);
    EXPECT_EQ(m_dlg.Count(WM_CELL_LABEL_HOVER, PackCell(15, 19)), 1);
    // Hex cells report hovering with a message of their own, so the dialog can tell them from the
    // character cell at the same position.
    EXPECT_EQ(m_dlg.Count(WM_CELL_EDIT_HOVER, PackCell(5, 7)), 1);

    // Row labels, headers and the two top labels stand for no cell.
    m_dlg.m_log.clear();
    // The casts give the braced list a single element type, which the range loop needs.
    for (const CWnd* label : {static_cast<const CWnd*>(&m_dlg.m_rowLabels[4]),
                              static_cast<const CWnd*>(&m_dlg.m_colLabels[4]),
                              static_cast<const CWnd*>(&m_dlg.m_percentLabel),
                              static_cast<const CWnd*>(&m_dlg.m_encodingLabel)}) {
        p = CentreOf(m_dlg, *label);
        platform_testing::MouseMove(&m_dlg, p.x, p.y);
    }
    platform_testing::ProcessEvents();
    // Counts hover messages with whatever wParam, so a label reporting a made-up cell would fail
    // too.
    EXPECT_EQ(m_dlg.Count(WM_CELL_LABEL_HOVER), 0);
}

}  // namespace
