// The dialog right after OnInitDialog: where its windows stand, what they
// look like and what they read before any file is open.
#include <cstring>

#include "GridDialogFixture.h"
#include "mainwnd/CellColors.h"
#include "platform/public/CMenu.h"
#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"

namespace {

// One window and the client rectangle it must have. The accessor is a plain function pointer, so
// the table can be built before any dialog exists and each test passes in its own.
struct PlacedCase {
    const char* name;
    CWnd* (*window)(CByteGridDlg& dlg);
    RECT expected;  // left, top, right, bottom at the origin (9, 10)
};

// First and last members of a group pin its spacing. Hex columns step by 23 (94 + 15 * 23 = 439),
// rows by 17 (31 + 19 * 17 = 354) and character columns by 13 (470 + 15 * 13 = 665). Right and
// bottom are exclusive, so a hex cell is 21 by 16 pixels.
const PlacedCase PLACED[] = {
    {"PercentLabel", [](CByteGridDlg& d) -> CWnd* { return &d.m_percentLabel; }, {9, 10, 89, 26}},
    {"RowLabel0", [](CByteGridDlg& d) -> CWnd* { return &d.m_rowLabels[0]; }, {9, 31, 89, 47}},
    {"RowLabel19", [](CByteGridDlg& d) -> CWnd* { return &d.m_rowLabels[19]; }, {9, 354, 89, 370}},
    {"ColumnHeader0", [](CByteGridDlg& d) -> CWnd* { return &d.m_colLabels[0]; }, {94, 10, 115, 26}},
    {"ColumnHeader15", [](CByteGridDlg& d) -> CWnd* { return &d.m_colLabels[15]; }, {439, 10, 460, 26}},
    {"HexCell0x0", [](CByteGridDlg& d) -> CWnd* { return &d.m_hexEdits[0][0]; }, {94, 31, 115, 47}},
    {"HexCell15x19", [](CByteGridDlg& d) -> CWnd* { return &d.m_hexEdits[15][19]; }, {439, 354, 460, 370}},
    {"CharCell0x0", [](CByteGridDlg& d) -> CWnd* { return &d.m_charLabels[0][0]; }, {470, 31, 482, 47}},
    {"CharCell15x19", [](CByteGridDlg& d) -> CWnd* { return &d.m_charLabels[15][19]; }, {665, 354, 677, 370}},
    {"EncodingLabel", [](CByteGridDlg& d) -> CWnd* { return &d.m_encodingLabel; }, {470, 10, 570, 26}},
};

TEST_F(GridDialogTest, GroupsStandAtTheirRectanglesFromTheRealOrigin)
{
    // Checked first because the table holds absolute numbers: a moved origin would shift every
    // rectangle, and this tells that apart from a wrong offset within the grid.
    EXPECT_EQ(m_dlg.m_gridOrigin.x, 9);
    EXPECT_EQ(m_dlg.m_gridOrigin.y, 10);
    for (const PlacedCase& c : PLACED) {
        const CRect actual = ClientRectOf(m_dlg, *c.window(m_dlg));
        EXPECT_EQ(actual.left, c.expected.left) << c.name;
        EXPECT_EQ(actual.top, c.expected.top) << c.name;
        EXPECT_EQ(actual.right, c.expected.right) << c.name;
        EXPECT_EQ(actual.bottom, c.expected.bottom) << c.name;
    }
}

TEST_F(GridDialogTest, OuterEdgesLieTenRightOfTheCharactersAndElevenBelowTheRows)
{
    CRect window;
    m_dlg.GetWindowRect(&window);
    // The window's outer corner, converted to client coordinates so that it can be compared with
    // the grid's own numbers.
    POINT bottomRight{window.right, window.bottom};
    m_dlg.ScreenToClient(&bottomRight);
    // The last character column ends at 677 and the last row at 370, so 687 and 381 leave margins
    // of 10 and 11.
    EXPECT_EQ(bottomRight.x, 9 + 678);
    EXPECT_EQ(bottomRight.y, 10 + 371);
    CRect client;
    m_dlg.GetClientRect(&client);
    // The same 687 by 381 as the outer corner: nothing lies between the client area and the
    // window's right and bottom edges.
    EXPECT_EQ(client.Width(), 687);
    EXPECT_EQ(client.Height(), 381);
    EXPECT_EQ(platform_testing::SurfaceWidth(&m_dlg), 687);
    EXPECT_EQ(platform_testing::SurfaceHeight(&m_dlg), 381);
}

TEST_F(GridDialogTest, EveryGridWindowHasIdZeroAndItsGroupsStyle)
{
    // WS_DISABLED comes and goes with the enabled state.
    auto expectStyle = [](const CWnd& w, DWORD style, const char* what) {
        // Only the high word, the general window styles, is compared. The low word belongs to the
        // control's class and is checked separately for the hex cells.
        EXPECT_EQ(w.GetStyle() & ~WS_DISABLED & 0xFFFF0000u, style & 0xFFFF0000u) << what;
        EXPECT_EQ(w.GetDlgCtrlID(), 0) << what;
    };
    expectStyle(m_dlg.m_percentLabel, 0x50000000, "percent");
    expectStyle(m_dlg.m_encodingLabel, 0x50000000, "encoding");
    for (int r = 0; r < GRID_ROWS; ++r)
        expectStyle(m_dlg.m_rowLabels[r], 0x50800000, "row label");
    for (int c = 0; c < GRID_COLS; ++c)
        expectStyle(m_dlg.m_colLabels[c], 0x50800000, "column header");
    for (int c = 0; c < GRID_COLS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r) {
            expectStyle(m_dlg.m_charLabels[c][r], 0x50000000, "character cell");
            expectStyle(m_dlg.m_hexEdits[c][r], 0x50010000, "hex cell");
            // The whole low word must equal ES_CENTER, so an additional edit style fails here as
            // well.
            EXPECT_EQ(m_dlg.m_hexEdits[c][r].GetStyle() & 0xFFFFu, ES_CENTER);
        }
    // The placeholder stays hidden.
    CWnd* frame = m_dlg.GetDlgItem(IDC_GRID_FRAME);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsWindowVisible());
}

TEST_F(GridDialogTest, HexCellsShareTheTwelvePixelTahomaAndTakeTwoCharacters)
{
    LOGFONT font;
    // Stops the test if the font cannot be read, since font would otherwise be compared without
    // having been filled.
    ASSERT_NE(m_dlg.m_editFont.GetLogFont(&font), 0);
    LOGFONT expected;
    // The comparison below is bytewise, so the unused tail of lfFaceName after the terminator has
    // to be zero too.
    std::memset(&expected, 0, sizeof expected);
    expected.lfHeight = -12;
    expected.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(expected.lfFaceName, "Tahoma");
    // Every other field zero: weight, quality, pitch and the rest are the
    // font mapper's.
    EXPECT_EQ(std::memcmp(&font, &expected, sizeof expected), 0);
    // The byte comparison only tells that something differs; these two show the actual height and
    // face name.
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_STREQ(font.lfFaceName, "Tahoma");
    for (int c = 0; c < GRID_COLS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r) {
            CCellEdit& cell = m_dlg.m_hexEdits[c][r];
            ASSERT_NE(cell.GetFont(), nullptr);
            // Compares handles, so each cell must use the dialog's one font and not an equal copy.
            EXPECT_EQ(cell.GetFont()->m_hObject, m_dlg.m_editFont.m_hObject);
            EXPECT_EQ(cell.GetLimitText(), 2u);
        }
}

TEST_F(GridDialogTest, BothIconsAreTheProgramIcon)
{
    // Without this, a failed icon load would pass the next two checks, as null equals null.
    ASSERT_NE(m_dlg.m_hIcon, nullptr);
    // TRUE asks for the big icon, FALSE for the small one.
    EXPECT_EQ(m_dlg.GetIcon(TRUE), m_dlg.m_hIcon);
    EXPECT_EQ(m_dlg.GetIcon(FALSE), m_dlg.m_hIcon);
}

TEST_F(GridDialogTest, StartsWithTheEmptyView)
{
    // Labels count bytes in hexadecimal, 16 to a row: row 19 starts at 19 * 16 = 304, which is
    // 0x130.
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[0]), "0x00000000");
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[1]), "0x00000010");
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[19]), "0x00000130");
    const char* headers[GRID_COLS] = {"00", "01", "02", "03", "04", "05", "06", "07",
                                      "08", "09", "0A", "0B", "0C", "0D", "0E", "0F"};
    for (int c = 0; c < GRID_COLS; ++c)
        EXPECT_EQ(LabelText(m_dlg.m_colLabels[c]), headers[c]);
    for (int c = 0; c < GRID_COLS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r) {
            // With no file open the hex cells still read "00", like a real zero byte; the disabled
            // state and the blank character cell are what mark them as empty.
            EXPECT_EQ(WindowText(m_dlg.m_hexEdits[c][r]), "00");
            EXPECT_FALSE(m_dlg.m_hexEdits[c][r].IsWindowEnabled());
            EXPECT_EQ(LabelText(m_dlg.m_charLabels[c][r]), "");
            EXPECT_FALSE(m_dlg.m_charLabels[c][r].IsWindowEnabled());
        }
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "");
    EXPECT_EQ(LabelText(m_dlg.m_encodingLabel), "Кодировка: Win");
    EXPECT_EQ(m_dlg.m_encoding, 0);
    EXPECT_EQ(m_dlg.m_baseCaption, "Varnel");
    EXPECT_EQ(WindowText(m_dlg), "Varnel");

    CMenu* menu = m_dlg.GetMenu();
    ASSERT_NE(menu, nullptr);
    // The mask leaves only the check mark, so other state flags of the menu item do not matter.
    EXPECT_EQ(menu->GetMenuState(ID_ENCODING_WIN, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(menu->GetMenuState(ID_ENCODING_DOS, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(GridDialogTest, LabelsPaintTheirColoursIntoTheWindow)
{
    // Reads the dialog's surface at an offset from the label's top left corner, so the checks do
    // not depend on where the label stands.
    auto pixelInside = [&](const CWnd& w, int dx, int dy) {
        const CRect r = ClientRectOf(m_dlg, w);
        return platform_testing::Pixel(&m_dlg, r.left + dx, r.top + dy);
    };
    // Row labels and headers: a black frame around the cell colour.
    EXPECT_EQ(pixelInside(m_dlg.m_rowLabels[4], 0, 8), 0x000000u);
    // One pixel in from the corner is already the cell colour, so the frame is a single pixel
    // thick there.
    EXPECT_EQ(pixelInside(m_dlg.m_rowLabels[4], 1, 1), CELL_BK_NORMAL);
    EXPECT_EQ(pixelInside(m_dlg.m_colLabels[9], 0, 8), 0x000000u);
    EXPECT_EQ(pixelInside(m_dlg.m_colLabels[9], 1, 1), CELL_BK_NORMAL);
    // Character cells have no frame.
    EXPECT_EQ(pixelInside(m_dlg.m_charLabels[7][3], 0, 0), CELL_BK_NORMAL);
    // The percent and encoding labels stand on the button face.
    EXPECT_EQ(pixelInside(m_dlg.m_percentLabel, 2, 2), GetSysColor(COLOR_BTNFACE));
    // The label is 100 pixels wide (470 to 570), so offset 99 is its last column: the background
    // must reach the right edge.
    EXPECT_EQ(pixelInside(m_dlg.m_encodingLabel, 99, 2), GetSysColor(COLOR_BTNFACE));
}

TEST_F(GridDialogTest, EncodingLabelIsLeftAligned)
{
    // Its text begins at the left edge; centred, the first 15 pixels would
    // hold no ink.
    const CRect r = ClientRectOf(m_dlg, m_dlg.m_encodingLabel);
    // Ink is any pixel that differs from the button face. The scan covers x from 470 to 484 over
    // the label's full height, and both loops stop at the first hit.
    bool ink = false;
    for (int x = r.left; x < r.left + 15 && !ink; ++x)
        for (int y = r.top; y < r.bottom && !ink; ++y)
            ink = platform_testing::Pixel(&m_dlg, x, y) != GetSysColor(COLOR_BTNFACE);
    EXPECT_TRUE(ink);
}

}  // namespace
