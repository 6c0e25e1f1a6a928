// The main window: a modal dialog showing one page of the open file as a
// grid of 678 child windows, created once in OnInitDialog and filled from
// the view state on every refresh.
#pragma once

#include "controls/CCellEdit.h"
#include "controls/CCellLabel.h"
#include "platform/CDialog.h"
#include "platform/CFont.h"
#include "view/CViewState.h"
#include "view/Grid.h"

class CByteGridDlg : public CDialog, public CViewState {
public:
    explicit CByteGridDlg(CWnd* parent = nullptr);
    ~CByteGridDlg() override;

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

    HICON m_hIcon;
    CCellLabel m_rowLabels[GRID_ROWS];
    CCellLabel m_colLabels[GRID_COLS];
    POINT m_gridOrigin;
    // Column-major, as the page is not: [column][row].
    CCellEdit m_hexEdits[GRID_COLS][GRID_ROWS];
    CFont m_editFont;
    CCellLabel m_charLabels[GRID_COLS][GRID_ROWS];
    CString m_baseCaption;
    int m_encoding;
    CCellLabel m_encodingLabel;
    CCellLabel m_percentLabel;

protected:
    void OnEncodingWin();
    void OnEncodingDos();
    void OnHelpAbout();

private:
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
