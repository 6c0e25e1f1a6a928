#include "platform/public/CDC.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <cstring>

#include "platform/drawing/DeferredPaint.h"
#include "platform/drawing/GlyphPictures.h"
#include "platform/public/CFont.h"
#include "platform/public/CWnd.h"
#include "platform/public/CodePage.h"
#include "platform/window/Layer.h"

using namespace platform_internal;

namespace platform_internal {

struct DcAccess {
    static DeferredPaint*& Deferred(CDC& dc) { return dc.m_deferred; }
    static void Draw(CDC& dc);
    static void Replay(CDC& dc, const DeferredOp& op);
};

}  // namespace platform_internal

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QString DisplayText(LPCTSTR text, int count)
{
    const std::string utf8 = DisplayTextToUtf8(text, count);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Paints nest (a paint may send a message that paints another window), so
// the records form a stack; each keeps its room from paint to paint.
constexpr int kMaxDepth = 8;
DeferredPaint g_records[kMaxDepth];
int g_depth = 0;

struct TextState {
    COLORREF textColor;
    COLORREF bkColor;
    int bkMode;
    HFONT font;
};

int DrawTextNow(QPainter* p, const TextState& st, LPCTSTR text, int count, const RECT* rect, UINT format);

}  // namespace

namespace platform_internal {

bool DeferPaint(CDC& dc, QPainter* painter, QImage* image, POINT origin, int width, int height)
{
    if (g_depth == kMaxDepth || width <= 0 || height <= 0)
        return false;
    DeferredPaint& d = g_records[g_depth++];
    d.painter = painter;
    d.image = image;
    d.origin = origin;
    d.dpr = image->devicePixelRatio();
    // Only the head: the bytes past the length are never read.
    d.key.width = std::uint16_t(width);
    d.key.height = std::uint16_t(height);
    d.key.length = 0;
    d.key.overflow = false;
    d.count = 0;
    d.drawn = d.copied = d.coversAll = false;
    d.keep = true;
    DcAccess::Deferred(dc) = &d;
    return true;
}

bool IsDeferred(const CDC& dc) { return DcAccess::Deferred(const_cast<CDC&>(dc)) != nullptr; }

void DcAccess::Draw(CDC& dc)
{
    DeferredPaint* d = dc.m_deferred;
    if (!d || d->drawn)
        return;
    d->drawn = true;
    QPainter* p = d->painter;
    p->save();
    p->setClipRect(QRect(d->origin.x, d->origin.y, d->key.width, d->key.height));
    p->translate(d->origin.x, d->origin.y);
    dc.m_pPainter = p;
    if (d->copied)
        return;  // the picture is already there
    for (int i = 0; i < d->count; ++i)
        Replay(dc, d->ops[i]);
}

void DcAccess::Replay(CDC& dc, const DeferredOp& op)
{
    QPainter* p = dc.m_pPainter;
    if (op.kind == DeferredOp::Fill) {
        p->fillRect(QRect(op.rect.left, op.rect.top, op.rect.right - op.rect.left, op.rect.bottom - op.rect.top),
                    ToQColor(op.color));
        return;
    }
    const TextState st{op.color, op.bkColor, op.bkMode, op.font};
    DrawTextNow(p, st, op.text, op.length, &op.rect, op.format);
}

void FinishDeferredPaint(CDC& dc)
{
    DeferredPaint* d = DcAccess::Deferred(dc);
    if (!d)
        return;
    const int x = d->origin.x * int(d->dpr), y = d->origin.y * int(d->dpr);
    // A paint that drew nothing leaves the pixels as they are.
    if (!d->drawn && !d->copied && d->count > 0 && !DrawCellImage(d->key, *d->image, x, y))
        DcAccess::Draw(dc);
    if (d->drawn) {
        if (d->keep && d->coversAll && d->count > 0)
            KeepCellImage(d->key, *d->image, x, y, d->dpr);
        d->painter->restore();
    }
    dc.m_pPainter = nullptr;
    DcAccess::Deferred(dc) = nullptr;
    --g_depth;
}

bool PaintFromCellImage(CDC& dc, const CellKey& key)
{
    DeferredPaint* d = DcAccess::Deferred(dc);
    if (!d || d->drawn || d->copied || d->count != 0) {
        if (d) {
            d->keep = false;
            DcAccess::Draw(dc);
        }
        return false;
    }
    const std::uint16_t w = d->key.width, h = d->key.height;
    d->key = key;
    d->key.width = w;
    d->key.height = h;
    const int x = d->origin.x * int(d->dpr), y = d->origin.y * int(d->dpr);
    if (DrawCellImage(d->key, *d->image, x, y)) {
        d->copied = true;
        return true;
    }
    // Drawn by the caller; the count marks the record as worth keeping.
    d->coversAll = true;
    d->count = 1;
    d->drawn = true;
    QPainter* p = d->painter;
    p->save();
    p->setClipRect(QRect(d->origin.x, d->origin.y, w, h));
    p->translate(d->origin.x, d->origin.y);
    dc.m_pPainter = p;
    return false;
}

}  // namespace platform_internal

namespace {

// The record has no room for what comes: draw what it holds, then go on
// directly, and keep nothing.
void StopDeferring(CDC& dc)
{
    DeferredPaint* d = DcAccess::Deferred(dc);
    if (!d || d->drawn)
        return;
    d->keep = false;
    DcAccess::Draw(dc);
}

// Where DrawText puts a single line of a width.
struct LinePlace {
    int x = 0, y = 0, width = 0;
    QRect extent;
    bool clip = false;  // the line reaches beyond the rectangle and is cut there
};

void PlaceLine(LinePlace& l, int lineHeight, const QRect& box, UINT format);

// The glyphs of a single line and where they go.
struct LineLayout : LinePlace {
    QGlyphRun run;
    bool simple = false;  // run holds the glyphs; else the toolkit shapes the text
};

LineLayout LayOutLine(const TextState& st, const QFontMetrics* fm, const FontLine& line, QString& s, const QRect& box,
                      UINT format)
{
    // A control character has no picture of its own: the faces draw some
    // as blanks and others as boxes. All of them draw as blanks, so a page
    // of zero bytes reads as empty rather than as a wall of boxes; the
    // text itself keeps its bytes.
    if (format & DT_SINGLELINE)
        for (QChar& c : s)
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
                c = u' ';
    LineLayout l;
    const int lineHeight = line.ascent + line.descent;
    l.simple = SimpleGlyphRun(st.font, s, &l.run, &l.width);
    if (!l.simple)
        l.width = fm->horizontalAdvance(s);
    PlaceLine(l, lineHeight, box, format);
    return l;
}

void PlaceLine(LinePlace& l, int lineHeight, const QRect& box, UINT format)
{
    l.x = box.left();
    if (format & DT_CENTER)
        l.x += (box.width() - l.width) / 2;
    else if (format & DT_RIGHT)
        l.x = box.right() + 1 - l.width;
    l.y = box.top();
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            l.y += (box.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            l.y = box.bottom() + 1 - lineHeight;
    }
    l.extent = QRect(l.x, l.y, l.width, lineHeight);
    l.clip = !(format & DT_NOCLIP) && !box.contains(l.extent);
}

int DrawTextNow(QPainter* p, const TextState& st, LPCTSTR text, int count, const RECT* rect, UINT format)
{
    const QFontMetrics* fm = nullptr;
    FontLine line;
    const QFont& font = QtFontOf(st.font, &fm, &line);
    const int lineHeight = line.ascent + line.descent;
    if (!p)
        return lineHeight;
    QString s = DisplayText(text, count);
    const QRect box(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    if (p->font() != font)
        p->setFont(font);
    p->setPen(ToQColor(st.textColor));

    if ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK)) {
        const LineLayout l = LayOutLine(st, fm, line, s, box, format);
        if (l.clip) {
            p->save();
            p->setClipRect(box, Qt::IntersectClip);
        }
        if (st.bkMode == OPAQUE && l.width > 0)
            p->fillRect(l.extent, ToQColor(st.bkColor));
        if (l.simple)
            p->drawGlyphRun(QPointF(l.x, l.y + line.ascent), l.run);
        else
            p->drawText(QPoint(l.x, l.y + line.ascent), s);
        if (l.clip)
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
    if (st.bkMode == OPAQUE)
        p->fillRect(bound, ToQColor(st.bkColor));
    p->drawText(box, flags, s);
    p->restore();
    return bound.height();
}

// The paint of a client area that is the fill with background and then a
// single line, drawn straight into the surface from pictures of the
// line's glyphs; false, with nothing drawn, where the toolkit must draw it.
// font, fm and line are the text's font as QtFontOf gives it.
bool DrawLineOnPlain(const DeferredPaint& d, const TextState& st, const QFont& font, const QFontMetrics* fm,
                     const FontLine& line, LPCTSTR text, int count, const RECT* rect, UINT format, COLORREF background)
{
    const int dpr = int(d.dpr);
    QPainter* p = d.painter;
    if (!p || p->compositionMode() != QPainter::CompositionMode_SourceOver || p->opacity() != 1.0)
        return false;
    const QTransform t = p->deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr)
        return false;
    const QRect box(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // ASCII (a row address) is placed without the toolkit's text objects;
    // anything else through them, to the same glyphs and positions.
    SimpleGlyphs glyphs;
    LinePlace l;
    QRawFont raw;
    if (SimpleAsciiGlyphs(st.font, text, count, &glyphs)) {
        l.width = glyphs.width;
        PlaceLine(l, line.ascent + line.descent, box, format);
    } else {
        QString s = DisplayText(text, count);
        const LineLayout laid = LayOutLine(st, fm, line, s, box, format);
        if (!laid.simple)
            return false;
        const QList<quint32> indexes = laid.run.glyphIndexes();
        const QList<QPointF> positions = laid.run.positions();
        if (indexes.size() > SimpleGlyphs::kMax || indexes.size() != positions.size())
            return false;
        glyphs.count = int(indexes.size());
        for (int i = 0; i < glyphs.count; ++i) {
            if (positions[i].y() != 0)
                return false;
            glyphs.index[i] = indexes[i];
            glyphs.x[i] = positions[i].x();
        }
        raw = laid.run.rawFont();
        glyphs.raw = &raw;
        l = laid;
    }
    // The paint's clip is the client area, and the line's rectangle where
    // the line reaches beyond it.
    const QRect client(d.origin.x, d.origin.y, d.key.width, d.key.height);
    QRect clip = client;
    if (l.clip)
        clip &= box.translated(d.origin.x, d.origin.y);
    PlainLine plain;
    plain.face = &font;
    plain.raw = glyphs.raw;
    plain.glyphs = glyphs.index;
    plain.xs = glyphs.x;
    plain.count = glyphs.count;
    plain.ascent = line.ascent;
    plain.lineHeight = line.ascent + line.descent;
    plain.pen = ToQColor(st.textColor).rgb();
    plain.background = ToQColor(background).rgb();
    plain.dpr = dpr;
    plain.topLeft = QPoint(dpr * (d.origin.x + l.x), dpr * (d.origin.y + l.y));
    plain.clip = QRect(clip.topLeft() * dpr, clip.size() * dpr);
    plain.fill = QRect(client.topLeft() * dpr, client.size() * dpr);
    plain.hints = p->renderHints();
    return DrawGlyphPictures(*d.image, plain);
}

}  // namespace

CDC::CDC() : m_pFont(StockFont()) { m_hDC = reinterpret_cast<HDC>(this); }

CDC::~CDC()
{
    if (m_deferred)
        FinishDeferredPaint(*this);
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
    if (m_deferred && !m_deferred->drawn) {
        DeferredPaint& d = *m_deferred;
        if (!d.copied && d.count < DeferredPaint::kMaxOps) {
            if (cx <= 0 || cy <= 0)
                return;
            DeferredOp& op = d.ops[d.count++];
            op.kind = DeferredOp::Fill;
            op.rect = RECT{x, y, x + cx, y + cy};
            op.color = color;
            if (d.count == 1)
                d.coversAll = x <= 0 && y <= 0 && x + cx >= d.key.width && y + cy >= d.key.height;
            d.key.AppendAll(op.kind, op.rect, color);
            return;
        }
        StopDeferring(*this);
    }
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
    const HFONT handle = m_pFont ? m_pFont->m_hObject : nullptr;
    const TextState st{m_textColor, m_bkColor, m_bkMode, handle};
    if (m_deferred && !m_deferred->drawn) {
        DeferredPaint& d = *m_deferred;
        FontLine line;
        const QFontMetrics* fm = nullptr;
        // The face, not the handle: the labels' fonts are alike.
        const QFont* face = &QtFontOf(handle, &fm, &line);
        const int lineHeight = line.ascent + line.descent;
        if (!d.copied && d.count < DeferredPaint::kMaxOps && (format & DT_SINGLELINE) && count <= DeferredOp::kMaxText) {
            DeferredOp& op = d.ops[d.count++];
            op.kind = DeferredOp::Text;
            op.rect = *rect;
            op.color = m_textColor;
            op.bkColor = m_bkColor;
            op.bkMode = m_bkMode;
            op.format = format;
            op.font = handle;
            op.length = count;
            std::memcpy(op.text, text, std::size_t(count));
            d.key.AppendAll(op.kind, op.rect, format, face, m_textColor, m_bkColor,
                            static_cast<unsigned char>(m_bkMode), static_cast<unsigned char>(count));
            d.key.AppendBytes(text, std::size_t(count));
            return lineHeight;
        }
        // A longer line on a plain fill of the whole client area (a row
        // address) is put together from pictures of its glyphs.
        const DeferredOp& first = d.ops[0];
        const bool plain = !d.copied && d.count == 1 && first.kind == DeferredOp::Fill && first.rect.left <= 0 &&
                           first.rect.top <= 0 && first.rect.right >= d.key.width &&
                           first.rect.bottom >= d.key.height && (format & DT_SINGLELINE) &&
                           (m_bkMode == TRANSPARENT || m_bkColor == first.color);
        if (plain && DrawLineOnPlain(d, st, *face, fm, line, text, count, rect, format, first.color)) {
            // The paint is in place as if copied: whatever is drawn after
            // it sets the painter up first.
            d.copied = true;
            d.keep = false;
            return lineHeight;
        }
        StopDeferring(*this);
    }
    return DrawTextNow(m_pPainter, st, text, count, rect, format);
}

QPainter* platform_internal::PainterOf(CDC* dc)
{
    if (!dc)
        return nullptr;
    StopDeferring(*dc);
    return dc->m_pPainter;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_pWnd(wnd)
{
    WindowRecord* rec = Record(wnd ? wnd->m_hWnd : nullptr);
    if (rec)
        m_begun = BeginWindowPaint(rec, *this);
}

CPaintDC::~CPaintDC()
{
    if (m_begun)
        EndPaint(*this);
}
