#include "controls/CCellEdit.h"

#include "controls/CellByteValue.h"
#include "controls/CellMessages.h"

BEGIN_MESSAGE_MAP(CCellEdit, CEdit)
    ON_WM_MOUSEMOVE()
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

CCellEdit::CCellEdit() : m_col(-1), m_row(-1), m_notify(1) {}

CCellEdit::~CCellEdit() = default;

int CCellEdit::SetCell(int column, int row)
{
    m_col = column;
    m_row = row;
    return 0;
}

int CCellEdit::EnableNotify(BYTE notify)
{
    m_notify = notify;
    return 0;
}

int CCellEdit::GetByteValue()
{
    CString text;
    GetWindowText(text);
    return CellByteValue(text, text.GetLength());
}

void CCellEdit::OnMouseMove(UINT flags, CPoint point)
{
    // No test of the cell: an edit without one reports 0xFFFFFFFF.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CELL_EDIT_HOVER, PackCell(m_col, m_row), 0);
    CWnd::OnMouseMove(flags, point);
}

void CCellEdit::OnChange()
{
    if (m_notify != 0) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_CELL_EDIT_CHANGED, PackCell(m_col, m_row), 0);
    }
}
