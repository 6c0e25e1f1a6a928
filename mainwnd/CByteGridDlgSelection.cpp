// The highlight of the cell under the mouse, and the bytes typed into the
// hex cells, written straight into the file.
#include "controls/CellMessages.h"
#include "mainwnd/CByteGridDlg.h"
#include "mainwnd/CellColors.h"
#include "view/CScopeGuard.h"

int g_selCol = 0;
int g_selRow = 0;
int g_hasSelection = 0;

void CByteGridDlg::ClearSelection()
{
    if (!g_hasSelection)
        return;
    g_hasSelection = 0;
    m_rowLabels[g_selRow].SetColors(CELL_BK_NORMAL, CELL_TEXT_NORMAL);
    m_colLabels[g_selCol].SetColors(CELL_BK_NORMAL, CELL_TEXT_NORMAL);
    m_charLabels[g_selCol][g_selRow].SetColors(CELL_BK_NORMAL, CELL_TEXT_NORMAL);
}

int CByteGridDlg::SelectCell(int column, int row, BOOL highlightOnly)
{
    if (column >= GRID_COLS || row >= GRID_ROWS)
        return 0;
    ClearSelection();
    if (column < 0 || row < 0)
        return 0;
    g_selCol = column;
    g_selRow = row;
    m_rowLabels[row].SetColors(CELL_BK_SELECTED, CELL_TEXT_SELECTED);
    m_colLabels[column].SetColors(CELL_BK_SELECTED, CELL_TEXT_SELECTED);
    m_charLabels[column][row].SetColors(CELL_BK_SELECTED, CELL_TEXT_SELECTED);
    if (!highlightOnly) {
        // Both digits selected: the next key replaces the whole value.
        CCellEdit& cell = m_hexEdits[column][row];
        cell.SetFocus();
        cell.SendMessage(EM_SETSEL, 0, 2);
        cell.SendMessage(EM_SCROLLCARET, 0, 0);
    }
    g_hasSelection = 1;
    return 0;
}

void CByteGridDlg::OnMouseMove(UINT flags, CPoint point)
{
    // Over the dialog's own surface the highlight stays where it is.
    CDialog::OnMouseMove(flags, point);
}

LRESULT CByteGridDlg::OnCellEditHover(WPARAM wParam, LPARAM)
{
    SelectCell(CellColumn(wParam), CellRow(wParam), TRUE);
    return 0;
}

LRESULT CByteGridDlg::OnCellLabelHover(WPARAM wParam, LPARAM)
{
    SelectCell(CellColumn(wParam), CellRow(wParam), FALSE);
    return 0;
}

LRESULT CByteGridDlg::OnCellEditChanged(WPARAM wParam, LPARAM)
{
    if (!m_isOpen)
        return 1;
    const int column = CellColumn(wParam);
    const int row = CellRow(wParam);
    // Only the grid's own cells report; anything else would index past it.
    if (column >= GRID_COLS || row >= GRID_ROWS)
        return 1;
    const int value = m_hexEdits[column][row].GetByteValue();
    if (value == -1)
        return 1;
    // A cell past the end is never written (the file does not grow), so
    // its change is not reported as written either.
    if (!IsInsideFile(CellOffset(column, row)))
        return 1;
    // No refresh as a rule: the page and the character cell catch up at
    // the next one.
    int found = FILE_SAME;
    int refused;
    {
        // The typed digit is not in the file; the box follows. A file found
        // cut short by the look before the write is still told, at the
        // next refresh or write.
        const CScopeGuard showFileByte(GUARD_ON_THROW, [&] {
            if (found != FILE_SAME)
                NoteFindings(found, FOUND_BY_WRITE);
            ShowFileByte(column, row);
        });
        refused = WriteCellByte(column, row, BYTE(value & 0xFF), &found);
    }
    NoteFindings(found, FOUND_BY_WRITE);
    if (found & FILE_CUT_SHORT) {
        // The cells past the new end must not stay enabled: the refresh
        // disables them, shows the byte really in this cell and tells.
        const CScopeGuard showFileByte(GUARD_ON_THROW, [&] { ShowFileByte(column, row); });
        RefreshView();
    } else if (refused) {
        ShowFileByte(column, row);
    }
    TellFindings();
    return refused ? 1 : 0;
}
