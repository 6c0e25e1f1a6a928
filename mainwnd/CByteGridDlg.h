// The main window: a modal dialog showing one page of the open file as a
// grid of 678 child windows, created once in OnInitDialog and filled from
// the view state on every refresh.
#pragma once

#include "controls/CCellEdit.h"
#include "controls/CCellLabel.h"
#include "platform/public/CDialog.h"
#include "platform/public/CFont.h"
#include "view/CViewState.h"
#include "view/Grid.h"

// The highlighted cell, process-wide; changed only by SelectCell and
// ClearSelection. Column and row mean something only while g_hasSelection.
extern int g_selCol;
extern int g_selRow;
extern int g_hasSelection;

class CByteGridDlg : public CDialog, public CViewState {
public:
    explicit CByteGridDlg(CWnd* parent = nullptr);
    ~CByteGridDlg() override;

    // Closes an open file first, so that caption, menu, highlight and
    // cells are reset while the window still exists.
    BOOL DestroyWindow() override;
    // Key-down messages go to the navigation and never to the dialog
    // manager, so Tab, Enter and Escape mean nothing here.
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    // Re-reads the page and rebuilds every text that depends on the view:
    // row addresses, character cells, hex cells, percent. Returns 0.
    int RefreshView();
    // Each rebuilds one kind of cell from the view state and m_page; none
    // reads the file. Each returns 0.
    int UpdateRowLabels();
    int UpdateHexCells();
    int UpdateCharCells();
    int UpdatePercent();
    // 1 selects DOS (866 shown through 1251), anything else Win. Returns 1
    // and changes nothing when the window has no menu, else 0.
    int SetEncoding(int encoding);

    // Highlights a cell's row label, column header and character cell;
    // unless highlightOnly, also focuses its hex cell with both digits
    // selected. A column or row past the grid changes nothing, a negative
    // one only removes the highlight. Returns 0.
    int SelectCell(int column, int row, BOOL highlightOnly);
    void ClearSelection();
    // Closes the file and empties the view: 1 when no file was open, else 0.
    int CloseFile();

    HICON m_hIcon;
    CCellLabel m_rowLabels[GRID_ROWS];
    CCellLabel m_colLabels[GRID_COLS];
    POINT m_gridOrigin;
    // Column-major, as the page is not: [column][row].
    CCellEdit m_hexEdits[GRID_COLS][GRID_ROWS];
    CFont m_editFont;
    CCellLabel m_charLabels[GRID_COLS][GRID_ROWS];
    CString m_baseCaption;
    // What the checks of the open file found and the user has not been
    // told yet (CViewState::DiskFinding bits), and whether the file's
    // being gone from its path has been told (NoteFindings says when it
    // is told again).
    int m_untoldFindings;
    BOOL m_goneTold;
    int m_encoding;
    CCellLabel m_encodingLabel;
    CCellLabel m_percentLabel;

protected:
    void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnCellEditHover(WPARAM wParam, LPARAM lParam);
    // Writes the typed byte into the file: 0 when written, 1 when ignored
    // or refused.
    LRESULT OnCellEditChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnCellLabelHover(WPARAM wParam, LPARAM lParam);
    void OnFileOpen();
    void OnFileClose();
    void OnFileSave();
    void OnEncodingWin();
    void OnEncodingDos();
    void OnHelpAbout();

private:
    // Who looked at the file: a refresh, or a typed byte before its write.
    enum FindingsOf { FOUND_BY_REFRESH, FOUND_BY_WRITE };
    // Keeps what a look at the open file found, for TellFindings. The
    // file's being gone is told once until it is found at its path again,
    // and for each byte refused because of it.
    void NoteFindings(int found, FindingsOf finder);
    // A file just opened or closed has nothing left to tell.
    void ForgetFindings();
    // A box for each untold finding: the file cut short, or gone from its
    // path.
    void TellFindings();
    // After a write that failed or was refused: the cell shows the byte
    // that is really in the file, both digits selected.
    void ShowFileByte(int column, int row);

    void CreateRowLabels();
    void CreateColumnHeaders();
    void CreateHexCells();
    void CreateCharCells();
    // Moves the window's outer bottom (or right) edge to the screen
    // position of a client point, leaving its left and top edges.
    void FitBottomEdgeTo(POINT clientPoint);
    void FitRightEdgeTo(POINT clientPoint);

    DECLARE_MESSAGE_MAP()
};
