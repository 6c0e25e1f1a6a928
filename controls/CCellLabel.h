// The owner-painted one-line label of the grid: row addresses, column
// headers, character cells, the percent and encoding labels. It paints its
// text in its own colours and font and reports the mouse to its parent: a
// press of the left button always, a move only when it stands for a cell.
#pragma once

#include "platform/public/CCriticalSection.h"
#include "platform/public/CString.h"
#include "platform/public/CWnd.h"

class CFont;

class CCellLabel : public CWnd {
public:
    CCellLabel();
    ~CCellLabel() override;
    // It owns its font: a copy would delete it twice.
    CCellLabel(const CCellLabel&) = delete;
    CCellLabel& operator=(const CCellLabel&) = delete;

    // The setters return 0.
    int SetCell(int column, int row);
    // Marks the label for repainting, erase first; nothing is drawn here.
    int SetColors(COLORREF background, COLORREF text);
    int SetLeftAligned();
    // Paints the new text before it returns, without an erase.
    int SetText(CString text);
    // Makes the font again from m_logFont: 0, or 1 when the font object
    // could not be allocated (the label then draws in the default font).
    int RecreateFont();

    RECT m_clientRect;      // fetched again by every erase and paint
    COLORREF m_bkColor;
    COLORREF m_textColor;
    CString m_text;         // what is drawn; the window text is not used
    LOGFONT m_logFont;
    CFont* m_pFont;         // owned; null only when allocating it failed
    CCriticalSection m_lock;  // held while m_pFont is replaced or selected
    int m_align;            // 0 centred, 2 left-aligned
    int m_col;              // the cell shown, -1 for none
    int m_row;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    // Whoever reads the window text, a screen reader above all, gets the
    // text that is drawn.
    LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
