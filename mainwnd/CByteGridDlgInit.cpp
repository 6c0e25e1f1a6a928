// Building the grid: the 678 child windows, created once, at fixed pixel
// positions from the hidden grid frame of the template.
#include <cstring>

#include "mainwnd/ByteGridLayout.h"
#include "mainwnd/CByteGridDlg.h"
#include "mainwnd/CellColors.h"
#include "res/ResourceIds.h"

// Each group of cells is created before the update that fills it, because the updates write into
// existing windows. The origin comes first since every rectangle is computed from it, and the edit
// font comes before the hex cells that are given its handle.
BOOL CByteGridDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // Only the frame's top-left corner matters; its size has no effect.
    CRect frame;
    GetDlgItem(IDC_GRID_FRAME)->GetWindowRect(&frame);
    ScreenToClient(&frame);
    m_gridOrigin = frame.TopLeft();

    m_percentLabel.Create(nullptr, nullptr, LABEL_STYLE, PercentLabelRect(m_gridOrigin), this, 0);
    m_percentLabel.SetColors(GetSysColor(COLOR_BTNFACE), CELL_TEXT_NORMAL);

    CreateRowLabels();
    UpdateRowLabels();
    FitBottomEdgeTo(HeightProbe(m_gridOrigin));

    CreateColumnHeaders();

    LOGFONT logFont;
    std::memset(&logFont, 0, sizeof logFont);
    logFont.lfHeight = -12;  // a character height, not a cell height
    logFont.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(logFont.lfFaceName, "Tahoma");
    m_editFont.CreateFontIndirect(&logFont);

    CreateHexCells();
    UpdateHexCells();

    CreateCharCells();
    UpdateCharCells();

    m_encodingLabel.Create(nullptr, nullptr, LABEL_STYLE, EncodingLabelRect(m_gridOrigin), this, 0);
    m_encodingLabel.SetLeftAligned();
    m_encodingLabel.SetColors(GetSysColor(COLOR_BTNFACE), CELL_TEXT_NORMAL);

    FitRightEdgeTo(WidthProbe(m_gridOrigin));

    // Kept before a path is added: opening a file appends the path to this text, and closing one
    // puts the bare text back.
    GetWindowText(m_baseCaption);
    // Needs the encoding label and the character cells in place. With a menu it checks the item,
    // writes the label and fills those cells again; without one it returns early and the label
    // gets no text.
    SetEncoding(m_encoding);
    return TRUE;
}

void CByteGridDlg::CreateRowLabels()
{
    CString text;
    for (int r = 0; r < GRID_ROWS; ++r) {
        m_rowLabels[r].Create(nullptr, nullptr, FRAMED_LABEL_STYLE, RowLabelRect(m_gridOrigin, r),
                              this, 0);
        m_rowLabels[r].SetColors(CELL_BK_NORMAL, CELL_TEXT_NORMAL);
        // A placeholder that counts rows, so row 1 reads 0x00000001; UpdateRowLabels replaces it
        // with the row's file offset.
        text.Format("0x%08X", r);
        m_rowLabels[r].SetText(text);
    }
}

void CByteGridDlg::CreateColumnHeaders()
{
    CString text;
    for (int c = 0; c < GRID_COLS; ++c) {
        m_colLabels[c].Create(nullptr, nullptr, FRAMED_LABEL_STYLE,
                              ColumnHeaderRect(m_gridOrigin, c), this, 0);
        m_colLabels[c].SetColors(CELL_BK_NORMAL, CELL_TEXT_NORMAL);
        text.Format("%02X", c);
        m_colLabels[c].SetText(text);
    }
}

void CByteGridDlg::CreateHexCells()
{
    for (int r = 0; r < GRID_ROWS; ++r) {
        for (int c = 0; c < GRID_COLS; ++c) {
            CCellEdit& cell = m_hexEdits[c][r];
            cell.Create(HEX_CELL_STYLE, HexCellRect(m_gridOrigin, c, r), this, 0);
            // Only the handle is passed, so m_editFont must keep its font while the cells use it;
            // a handle no longer registered draws in the stock font.
            cell.SendMessage(WM_SETFONT, WPARAM(m_editFont.m_hObject), TRUE);
            cell.SendMessage(EM_LIMITTEXT, HEX_CELL_MAX_CHARS, 0);
            cell.SetCell(c, r);
            // A reader hears a focused cell's row address and column header.
            cell.SetAccessibleDescribedBy(&m_rowLabels[r], &m_colLabels[c]);
        }
    }
}

void CByteGridDlg::CreateCharCells()
{
    for (int r = 0; r < GRID_ROWS; ++r) {
        for (int c = 0; c < GRID_COLS; ++c) {
            CCellLabel& cell = m_charLabels[c][r];
            cell.Create(nullptr, nullptr, LABEL_STYLE, CharCellRect(m_gridOrigin, c, r), this, 0);
            cell.SetColors(CELL_BK_NORMAL, CELL_TEXT_NORMAL);
            cell.SetCell(c, r);
        }
    }
}

// MoveWindow takes a height, not an edge: with the window's top at screen y 100 and the point at
// 700, the height becomes 600.
void CByteGridDlg::FitBottomEdgeTo(POINT clientPoint)
{
    CRect window;
    GetWindowRect(&window);
    ClientToScreen(&clientPoint);
    MoveWindow(window.left, window.top, window.Width(), clientPoint.y - window.top, TRUE);
}

// The height is read back from the window, so an earlier bottom fit is kept.
void CByteGridDlg::FitRightEdgeTo(POINT clientPoint)
{
    CRect window;
    GetWindowRect(&window);
    ClientToScreen(&clientPoint);
    MoveWindow(window.left, window.top, clientPoint.x - window.left, window.Height(), TRUE);
}
