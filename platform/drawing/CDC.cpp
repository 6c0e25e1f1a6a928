#include "platform/public/CDC.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>

#include <cstring>

#include "platform/public/CFont.h"
#include "platform/public/CWnd.h"
#include "platform/public/CodePage.h"
#include "platform/window/Layer.h"

using namespace platform_internal;

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QString DisplayText(LPCTSTR text, int count)
{
    const std::string utf8 = DisplayTextToUtf8(text, count);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace

CDC::CDC() : m_pFont(StockFont()) { m_hDC = reinterpret_cast<HDC>(this); }

CDC::~CDC() = default;

CDC* CDC::FromHandle(HDC hdc) { return reinterpret_cast<CDC*>(hdc); }

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    if (rect)
        FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // As the reference framework does it: through the background colour.
    m_bkColor = color;
    if (m_pPainter && cx > 0 && cy > 0)
        m_pPainter->fillRect(QRect(x, y, cx, cy), ToQColor(color));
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
    const QFontMetrics* fm = nullptr;
    const HFONT handle = m_pFont ? m_pFont->m_hObject : nullptr;
    const QFont& font = QtFontOf(handle, &fm);
    const int lineHeight = fm->ascent() + fm->descent();
    if (!m_pPainter)
        return lineHeight;
    QString s = DisplayText(text, count);
    const QRect box(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    QPainter* p = m_pPainter;
    if (p->font() != font)
        p->setFont(font);
    p->setPen(ToQColor(m_textColor));

    if ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK)) {
        // A control character has no picture of its own: the faces draw
        // some as blanks and others as boxes. All of them draw as blanks,
        // so a page of zero bytes reads as empty rather than as a wall of
        // boxes; the text itself keeps its bytes.
        if (format & DT_SINGLELINE)
            for (QChar& c : s)
                if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
                    c = u' ';
        QGlyphRun run;
        int width = 0;
        const bool simple = SimpleGlyphRun(handle, s, &run, &width);
        if (!simple)
            width = fm->horizontalAdvance(s);
        int x = box.left();
        if (format & DT_CENTER)
            x += (box.width() - width) / 2;
        else if (format & DT_RIGHT)
            x = box.right() + 1 - width;
        int y = box.top();
        if (format & DT_SINGLELINE) {
            if (format & DT_VCENTER)
                y += (box.height() - lineHeight) / 2;
            else if (format & DT_BOTTOM)
                y = box.bottom() + 1 - lineHeight;
        }
        const QRect extent(x, y, width, lineHeight);
        const bool clip = !(format & DT_NOCLIP) && !box.contains(extent);
        if (clip) {
            p->save();
            p->setClipRect(box, Qt::IntersectClip);
        }
        if (m_bkMode == OPAQUE && width > 0)
            p->fillRect(extent, ToQColor(m_bkColor));
        if (simple)
            p->drawGlyphRun(QPointF(x, y + fm->ascent()), run);
        else
            p->drawText(QPoint(x, y + fm->ascent()), s);
        if (clip)
            p->restore();
        return lineHeight;
    }

    int flags = Qt::TextWordWrap;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= Qt::AlignTop;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    const QRect bound = fm->boundingRect(box, flags, s);
    p->save();
    if (!(format & DT_NOCLIP))
        p->setClipRect(box, Qt::IntersectClip);
    if (m_bkMode == OPAQUE)
        p->fillRect(bound, ToQColor(m_bkColor));
    p->drawText(box, flags, s);
    p->restore();
    return bound.height();
}

QPainter* platform_internal::PainterOf(CDC* dc) { return dc ? dc->m_pPainter : nullptr; }

CPaintDC::CPaintDC(CWnd* wnd) : m_pWnd(wnd)
{
    WindowRecord* rec = Record(wnd ? wnd->m_hWnd : nullptr);
    if (!rec)
        return;
    const HWND hwnd = rec->handle;
    m_begun = BeginPaint(rec, *this);
    if (rec->erase) {
        // Painting outside the layer's pass still erases first.
        rec->erase = false;
        CallWindow(hwnd, WM_ERASEBKGND, WPARAM(m_hDC), 0);
        rec = Record(hwnd);
        if (!rec)
            return;
    }
    ValidateWindow(rec, nullptr);
}

CPaintDC::~CPaintDC()
{
    if (m_begun)
        EndPaint(nullptr, *this);
}
