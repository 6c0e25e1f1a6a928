// The file commands through the menu's WM_COMMAND, with the Open dialog
// and the message boxes answered by hooks, and the end of the window.
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "GridDialogFixture.h"
#include "mainwnd/CellColors.h"
#include "platform/public/CMenu.h"
#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"
#include "tests/support/TestFiles.h"

namespace {

// Adds the check of the empty view that a cancelled Open, a refused or failed Open and a Close
// must all end in.
class GridFileTest : public GridCommandTest {
protected:
    bool CloseItemGrayed() { return (m_dlg.GetMenu()->GetMenuState(ID_FILE_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0; }
    void ExpectNoFileState()
    {
        EXPECT_EQ(m_dlg.m_isOpen, 0);
        EXPECT_EQ(m_dlg.m_viewOffset, 0u);
        EXPECT_EQ(WindowText(m_dlg), "Varnel");
        EXPECT_TRUE(CloseItemGrayed());
        EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "");
        // Counts the cells that still show something: an enabled field, a hex text other than 00,
        // or a character. Each cell adds at most 1, so a failure tells how many were left over.
        int shown = 0;
        for (int c = 0; c < GRID_COLS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                shown += m_dlg.m_hexEdits[c][r].IsWindowEnabled() ||
                         m_dlg.m_charLabels[c][r].IsWindowEnabled() ||
                         WindowText(m_dlg.m_hexEdits[c][r]) != "00" ||
                         !LabelText(m_dlg.m_charLabels[c][r]).empty();
        EXPECT_EQ(shown, 0);
    }
};

TEST_F(GridFileTest, OpenShowsThePathInTheCaptionAndEnablesClose)
{
    EXPECT_TRUE(CloseItemGrayed());
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_dlg.m_isOpen, 1);
    EXPECT_EQ(m_dlg.m_fileLength, 1000u);
    EXPECT_EQ(WindowText(m_dlg), "Varnel:  " + path);
    EXPECT_FALSE(CloseItemGrayed());
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "0%");
    char last[3];
    // The last cell on the first page is column 15 of row 19, offset 19 * 16 + 15 = 319.
    std::snprintf(last, sizeof last, "%02X", PatternByte(319));
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[15][19]), last);
    EXPECT_TRUE(m_dlg.m_hexEdits[15][19].IsWindowEnabled());
    // Others may read it but not write it while it is open.
    EXPECT_TRUE(test_support::IsLocked(path));
}

TEST_F(GridFileTest, AnsweringNoKeepsTheOpenFile)
{
    const std::string first = m_files.CreateFile("first.bin", PatternBytes(1000));
    OpenByCommand(first);
    // Moves off offset 0, so that a view wrongly reset after No would be noticed.
    Press(VK_NEXT);
    // Set only now, since the first Open had no file to ask about.
    m_answer = IDNO;
    OpenByCommand(m_files.CreateFile("second.bin", PatternBytes(10)));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Закрыть файл \"" + first + "\"");
    EXPECT_EQ(m_boxes[0].caption, "Предупреждение");
    EXPECT_EQ(m_boxes[0].type, UINT(MB_YESNO));
    EXPECT_EQ(m_dialogs, 1) << "no Open dialog after No";
    EXPECT_EQ(m_dlg.m_isOpen, 1);
    // A page down moves 19 of the 20 rows, 19 * 16 = 304, and No must leave the view there.
    EXPECT_EQ(m_dlg.m_viewOffset, 304u);
    EXPECT_EQ(WindowText(m_dlg), "Varnel:  " + first);
    EXPECT_FALSE(CloseItemGrayed());
}

TEST_F(GridFileTest, AnsweringYesThenCancellingLeavesNoFile)
{
    const std::string first = m_files.CreateFile("first.bin", PatternBytes(1000));
    OpenByCommand(first);
    Press(VK_END);
    // With no choice the Open dialog ends as cancelled.
    m_choice.clear();
    Command(ID_FILE_OPEN);
    EXPECT_EQ(m_boxes.size(), 1u);
    // The dialog did come up a second time. The old file was closed before that, so cancelling
    // does not bring it back.
    EXPECT_EQ(m_dialogs, 2);
    ExpectNoFileState();
    EXPECT_FALSE(test_support::IsLocked(first));
}

TEST_F(GridFileTest, AFailedOpenReportsTheCauseAndLeavesNoFile)
{
    const std::string missing = m_files.PathOf("missing.bin");
    OpenByCommand(missing);
    // The one box is the failure itself; with no file open there is no question to close one.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Ошибка открытия файла: " + missing + " was not found.");
    EXPECT_EQ(m_boxes[0].caption, "Ошибка");
    EXPECT_EQ(m_boxes[0].type, UINT(MB_OK));
    EXPECT_EQ(m_dlg.m_path, "");
    ExpectNoFileState();
}

// A kernel setting looks like a file of 4096 bytes and takes a write at any
// offset as its whole value: it is refused with the standard box, and the
// digits typed afterwards where its byte 0xC8 would stand reach nothing.
TEST_F(GridFileTest, AKernelSettingIsRefusedAndTypingChangesNothing)
{
    const std::string setting = "/sys/module/printk/parameters/time";
    // Without write permission the open would be denied for that reason alone, and the test would
    // prove nothing about kernel settings.
    if (::access(setting.c_str(), R_OK | W_OK) != 0)
        GTEST_SKIP() << setting << " is not there to write on this machine";
    const std::vector<std::uint8_t> before = test_support::ReadFileBytes(setting);
    OpenByCommand(setting);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Ошибка открытия файла: Access to " + setting + " was denied.");
    EXPECT_EQ(m_boxes[0].caption, "Ошибка");
    EXPECT_EQ(m_boxes[0].type, UINT(MB_OK));
    ExpectNoFileState();
    // 0xC8 is 200, which falls in column 200 % 16 = 8 of row 200 / 16 = 12.
    Hover(m_dlg.m_charLabels[0xC8 % GRID_COLS][0xC8 / GRID_COLS]);
    TypeText("30");
    EXPECT_EQ(test_support::ReadFileBytes(setting), before);
}

TEST_F(GridFileTest, OpeningTheSameFileAgainStartsAfreshAtOffsetZero)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    // Leaves a non-zero offset behind, which the second open has to clear.
    Press(VK_END);
    OpenByCommand(path);
    // The only box is the question about closing the file, asked even though the same path is
    // chosen again.
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_dlg.m_isOpen, 1);
    EXPECT_EQ(m_dlg.m_viewOffset, 0u);
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[0]), "0x00000000");
    EXPECT_EQ(WindowText(m_dlg), "Varnel:  " + path);
}

TEST_F(GridFileTest, CloseEmptiesTheViewAndRemovesTheHighlight)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(1000));
    OpenByCommand(path);
    Press(VK_NEXT);
    const CRect cell = ClientRectOf(m_dlg, m_dlg.m_charLabels[5][5]);
    // Five pixels in from the corner is well inside a character cell of 12 by 16.
    platform_testing::MouseMove(&m_dlg, cell.left + 5, cell.top + 5);
    platform_testing::ProcessEvents();
    // Without a highlight at this point, the colour checks after the close would pass without
    // proving anything.
    ASSERT_EQ(g_hasSelection, 1);
    Command(ID_FILE_CLOSE);
    ExpectNoFileState();
    // The flag is a global, not a member of the dialog, so closing the file has to clear it
    // explicitly.
    EXPECT_EQ(g_hasSelection, 0);
    EXPECT_EQ(m_dlg.m_rowLabels[5].m_bkColor, CELL_BK_NORMAL);
    EXPECT_EQ(m_dlg.m_colLabels[5].m_bkColor, CELL_BK_NORMAL);
    EXPECT_EQ(m_dlg.m_charLabels[5][5].m_bkColor, CELL_BK_NORMAL);
    // The members hold only the colour to be used; the pixel shows that the cell was really
    // repainted.
    EXPECT_EQ(platform_testing::Pixel(&m_dlg, cell.left, cell.top), CELL_BK_NORMAL);
    EXPECT_FALSE(test_support::IsLocked(path));
    // A direct call with nothing open still reports success.
    EXPECT_EQ(m_dlg.CloseFile(), 1);
    // Close with nothing open does nothing.
    Command(ID_FILE_CLOSE);
    ExpectNoFileState();
}

TEST_F(GridFileTest, SaveIsGrayedAndDoesNothing)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(400));
    CMenu* menu = m_dlg.GetMenu();
    EXPECT_NE(menu->GetMenuState(ID_FILE_SAVE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    OpenByCommand(path);
    // One row down gives offset 16, so a Save that reloaded or reset the view would be seen.
    Press(VK_DOWN);
    Command(ID_FILE_SAVE);
    EXPECT_NE(menu->GetMenuState(ID_FILE_SAVE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(m_dlg.m_isOpen, 1);
    EXPECT_EQ(m_dlg.m_viewOffset, 16u);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(test_support::ReadFileBytes(path), PatternBytes(400));
}

// Notes, as the window is destroyed, whether a file is still open and
// what the caption says.
class DestroyWatchingDlg : public RecordingGridDlg {
public:
    // Stays at -1 if WM_DESTROY never arrives, so a later 0 proves both that the message came and
    // that the file was closed by then.
    int m_openAtDestroy = -1;
    std::string m_captionAtDestroy;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Noted before the base class handles the message, so the values are those the window had
        // on arrival.
        if (message == WM_DESTROY) {
            m_openAtDestroy = m_isOpen;
            m_captionAtDestroy = WindowText(*this);
        }
        return RecordingGridDlg::WindowProc(message, wParam, lParam);
    }
};

TEST_F(GridFileTest, DestroyingTheWindowClosesTheFileFirst)
{
    const std::string path = m_files.CreateFile("data.bin", PatternBytes(400));
    DestroyWatchingDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    m_choice = path;
    // Sent straight to this dialog, because OpenByCommand drives the fixture's own m_dlg.
    dlg.SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_EQ(dlg.m_isOpen, 1);
    ASSERT_TRUE(test_support::IsLocked(path));
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_openAtDestroy, 0);
    EXPECT_EQ(dlg.m_captionAtDestroy, "Varnel");
    EXPECT_FALSE(test_support::IsLocked(path));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(GridFileTest, AFailingCloseStillDestroysTheWindowAndIsPassedOn)
{
    const std::string path = m_files.CreateFile("gone.bin", PatternBytes(400));
    DestroyWatchingDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    m_choice = path;
    dlg.SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_EQ(dlg.m_isOpen, 1);
    // Closes the descriptor under the file object, so the object's own close meets a bad
    // descriptor. Nothing may open a file between here and DestroyWindow, or the freed number
    // could be reused and the close would succeed.
    ASSERT_EQ(::close(dlg.m_file.m_hFile), 0);

    // The exception reaches the caller only after the window is gone, as the null handle below
    // shows.
    EXPECT_THROW(dlg.DestroyWindow(), CFileException);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    // The view was emptied before the window went, although the close had failed.
    EXPECT_EQ(dlg.m_openAtDestroy, 0);
    EXPECT_EQ(dlg.m_captionAtDestroy, "Varnel");
}

TEST_F(GridFileTest, AFailingCloseIsReportedAndStillLeavesTheEmptyView)
{
    const std::string path = m_files.CreateFile("close.bin", std::string(100, 'C'));
    OpenByCommand(path);
    ASSERT_EQ(m_dlg.m_isOpen, 1);
    // The descriptor goes behind the file object's back, so its close fails.
    ASSERT_EQ(::close(m_dlg.m_file.m_hFile), 0);

    Command(ID_FILE_CLOSE);

    // Through the menu the same failure ends in a box, whereas DestroyWindow lets the exception
    // out.
    ASSERT_EQ(m_boxes.size(), 1u);
    // Only the path is looked for, which leaves the wording of the cause open.
    EXPECT_NE(m_boxes[0].text.find(path), std::string::npos) << m_boxes[0].text;
    ExpectNoFileState();
}

}  // namespace
