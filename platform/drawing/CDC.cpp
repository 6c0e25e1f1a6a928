#include "platform/public/CDC.h"

#include <QPainter>

#include <cstring>

#include "platform/drawing/KeptPictures.h"
#include "platform/drawing/TextDrawing.h"
#include "platform/public/CFont.h"
#include "platform/drawing/Drawing.h"

using namespace platform_internal;

CDC::CDC() : m_pFont(StockFont()) { m_hDC = reinterpret_cast<HDC>(this); }

CDC::~CDC()
{
    if (IsDeferred(*this))
        FinishPaint(*this);
}

CDC* CDC::FromHandle(HDC hdc) { return reinterpret_cast<CDC*>(hdc); }

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    if (rect)
        FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // As MFC does it: through the background colour.
    m_bkColor = color;
    if (HoldFill(*this, x, y, cx, cy, color))
        return;
    QPainter* p = PainterOf(this);
    if (p && cx > 0 && cy > 0)
        p->fillRect(QRect(x, y, cx, cy), ToQColor(color));
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    COLORREF old = m_bkColor;
    m_bkColor = color;
    return old;
}

COLORREF CDC::GetBkColor() const { return m_bkColor; }

COLORREF CDC::SetTextColor(COLORREF color)
{
    COLORREF old = m_textColor;
    m_textColor = color;
    return old;
}

COLORREF CDC::GetTextColor() const { return m_textColor; }

int CDC::SetBkMode(int mode)
{
    int old = m_bkMode;
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_bkMode = mode;
    return old;
}

CFont* CDC::SelectObject(CFont* font)
{
    // A font object without a font handle selects nothing, and answers
    // null, as selecting a null handle does.
    if (!font || !font->m_hObject)
        return nullptr;
    CFont* old = m_pFont;
    m_pFont = font;
    return old;
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    return DrawText(text.GetString(), text.GetLength(), rect, format);
}

int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format)
{
    if (!text || !rect)
        return 0;
    if (count < 0)
        count = int(std::strlen(text));
    const HFONT handle = m_pFont ? m_pFont->m_hObject : nullptr;
    const TextState st{m_textColor, m_bkColor, m_bkMode, handle};
    int height = 0;
    if (HoldText(*this, st, text, count, rect, format, &height))
        return height;
    return DrawTextNow(PainterOf(this), st, text, count, rect, format);
}
