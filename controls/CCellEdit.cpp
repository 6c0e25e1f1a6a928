#include "controls/CCellEdit.h"

#include "controls/CellByteValue.h"
#include "controls/CellMessages.h"
#include "platform/public/Clipboard.h"

BEGIN_MESSAGE_MAP(CCellEdit, CEdit)
    ON_WM_MOUSEMOVE()
    ON_WM_CHAR()
    ON_MESSAGE(WM_PASTE, OnPaste)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

namespace {

bool IsHexDigit(UINT ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// The characters of the edit's own commands: they change the text only as
// editing does (select, copy, cut, paste, delete), never type into it.
bool IsEditingCommand(UINT ch)
{
    return ch == 0x01 || ch == 0x03 || ch == 0x08 || ch == 0x16 || ch == 0x18;
}

}  // namespace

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

// Every change of the text is written into the file at once, and a text
// with no leading digit reads as 0: a character that cannot be part of a
// hex byte (a letter of another keyboard layout, a sign, a blank, a control
// character) would write 00 over the byte. So it types nothing, as a system
// edit refuses the characters its style does not allow.
void CCellEdit::OnChar(UINT ch, UINT repeatCount, UINT flags)
{
    if (IsHexDigit(ch) || IsEditingCommand(ch))
        CEdit::OnChar(ch, repeatCount, flags);
}

// A paste is refused as a whole when the clipboard holds anything but hex
// digits: a part of it would not be what the user copied.
LRESULT CCellEdit::OnPaste(WPARAM, LPARAM)
{
    const CString text = GetClipboardText();
    for (int i = 0; i < text.GetLength(); ++i) {
        if (!IsHexDigit(static_cast<unsigned char>(text[i])))
            return 0;
    }
    return Default();
}

void CCellEdit::OnChange()
{
    if (m_notify != 0) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_CELL_EDIT_CHANGED, PackCell(m_col, m_row), 0);
    }
}
