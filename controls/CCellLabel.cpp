/*
 * Keeps a label's text, colours, alignment and font as members and draws the whole client area
 * from them on each paint. The setters for colour and alignment only invalidate, while a new text
 * is painted before its setter returns. Requests for the window text are answered from the same
 * stored string that is drawn. Mouse events go first to the parent as cell messages, then to the
 * base class.
 */
#include "controls/CCellLabel.h"

#include <cstring>
#include <new>

#include "controls/CellMessages.h"
#include "platform/public/CDC.h"
#include "platform/public/CFont.h"

BEGIN_MESSAGE_MAP(CCellLabel, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

CCellLabel::CCellLabel()
{
    m_align = 0;
    m_bkColor = 0xFFFFFF;
    m_textColor = 0x000000;
    m_text = "";
    // Must be null before RecreateFont runs, since that deletes whatever pointer it finds here.
    m_pFont = nullptr;

    // A positive height is the character cell height: 14 pixels, the
    // width left to the font mapper. Every label draws in this font.
    std::memset(&m_logFont, 0, sizeof m_logFont);
    std::strcpy(m_logFont.lfFaceName, "Tahoma");
    m_logFont.lfHeight = 14;
    m_logFont.lfCharSet = DEFAULT_CHARSET;
    RecreateFont();

    m_row = -1;
    m_col = -1;
}

CCellLabel::~CCellLabel()
{
    delete m_pFont;
}

int CCellLabel::SetCell(int column, int row)
{
    m_col = column;
    m_row = row;
    return 0;
}

int CCellLabel::SetColors(COLORREF background, COLORREF text)
{
    m_bkColor = background;
    m_textColor = text;
    InvalidateRect(nullptr, TRUE);
    return 0;
}

int CCellLabel::SetLeftAligned()
{
    m_align = 2;
    InvalidateRect(nullptr, TRUE);
    return 0;
}

int CCellLabel::SetText(CString text)
{
    m_text = text;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    return 0;
}

// Reads m_logFont as it stands, so fill that first. It does not invalidate: a changed font shows
// at the next paint.
int CCellLabel::RecreateFont()
{
    m_lock.Lock();
    delete m_pFont;
    m_pFont = new (std::nothrow) CFont;
    if (m_pFont == nullptr) {
        m_lock.Unlock();
        return 1;
    }
    // A font that cannot be made leaves the CFont without a handle;
    // selecting it then changes nothing.
    m_pFont->CreateFontIndirect(&m_logFont);
    m_lock.Unlock();
    return 0;
}

BOOL CCellLabel::OnEraseBkgnd(CDC* dc)
{
    GetClientRect(&m_clientRect);
    dc->FillSolidRect(&m_clientRect, m_bkColor);
    return CWnd::OnEraseBkgnd(dc);
}

void CCellLabel::OnPaint()
{
    CPaintDC dc(this);
    GetClientRect(&m_clientRect);
    dc.FillSolidRect(&m_clientRect, m_bkColor);
    dc.SetBkColor(m_bkColor);
    dc.SetTextColor(m_textColor);

    m_lock.Lock();
    CFont* previous = nullptr;
    if (m_pFont != nullptr)
        previous = dc.SelectObject(m_pFont);
    // The stored length, not a search for a 0: a character cell may show
    // the byte 0.
    const UINT format = m_align == 2 ? DT_LEFT | DT_VCENTER | DT_SINGLELINE
                                     : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    dc.DrawText(m_text, m_text.GetLength(), &m_clientRect, format);
    // The old font goes back before the lock is released, so RecreateFont cannot delete a font
    // still selected in this dc.
    if (m_pFont != nullptr)
        dc.SelectObject(previous);
    m_lock.Unlock();
}

void CCellLabel::OnLButtonDown(UINT flags, CPoint point)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CELL_LABEL_CLICK, 0, 0);
    CWnd::OnLButtonDown(flags, point);
}

void CCellLabel::OnMouseMove(UINT flags, CPoint point)
{
    // A -1 in either coordinate silences the report. Column 3, row 5 is sent as 0x00030005.
    if (m_col != -1 && m_row != -1) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_CELL_LABEL_HOVER, PackCell(m_col, m_row), 0);
    }
    CWnd::OnMouseMove(flags, point);
}

// wParam is the buffer size including the closing 0: with room 5, a text of 10 characters gives 4
// characters plus the 0, and 4 is returned.
LRESULT CCellLabel::OnGetText(WPARAM wParam, LPARAM lParam)
{
    const int room = int(wParam);
    char* out = reinterpret_cast<char*>(lParam);
    if (room <= 0 || out == nullptr)
        return 0;
    // The stored length: a character cell may hold the byte 0.
    const int count = m_text.GetLength() < room - 1 ? m_text.GetLength() : room - 1;
    std::memcpy(out, m_text.GetString(), std::size_t(count));
    out[count] = '\0';
    return count;
}

// Leaves out the closing 0, so a caller needs a buffer one larger to get the whole text.
LRESULT CCellLabel::OnGetTextLength(WPARAM, LPARAM)
{
    return m_text.GetLength();
}
