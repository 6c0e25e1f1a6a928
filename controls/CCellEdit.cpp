#include "controls/CCellEdit.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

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
    if (text.GetLength() == 0)
        return -1;

    // The conversion is that of a 32-bit strtoul: unsigned long is wider
    // here, so a magnitude beyond 32 bits is saturated to 0xFFFFFFFF by
    // hand, as the narrower one would, and a "-" wraps modulo 2^32.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    errno = 0;
    const unsigned long value = std::strtoul(text, nullptr, 16);
    const unsigned long magnitude = negative ? 0UL - value : value;
    if (errno == ERANGE || magnitude > 0xFFFFFFFFUL)
        return int(std::uint32_t(0xFFFFFFFF));
    return int(std::uint32_t(value));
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
