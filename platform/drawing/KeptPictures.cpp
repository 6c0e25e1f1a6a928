#include "platform/drawing/KeptPictures.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cstring>
#include <optional>

#include "platform/base/Base.h"
#include "platform/drawing/CellImages.h"
#include "platform/drawing/GlyphPictures.h"
#include "platform/drawing/TextDrawing.h"
#include "platform/public/CDC.h"

namespace platform_internal {

namespace {

struct DeferredOp {
    // Cells show a few characters; longer texts (row addresses) seldom come
    // back, so they are drawn each time rather than kept.
    static constexpr int kMaxText = 4;
    enum Kind : unsigned char { Fill, Text };
    Kind kind;
    RECT rect;
    COLORREF color;    // the fill, or the text colour
    COLORREF bkColor;
    int bkMode;
    UINT format;
    HFONT font;
    int length;
    char text[kMaxText];
};

}  // namespace

// The paint of a small window's whole client area, held back so that a
// kept picture can stand in for it.
struct DeferredPaint {
    static constexpr int kMaxOps = 6;
    QPainter* painter = nullptr;
    QImage* image = nullptr;
    POINT origin{};  // of the client area, in surface coordinates
    double dpr = 1;
    CellKey key;
    DeferredOp ops[kMaxOps];
    int count = 0;
    // Holding: written down, nothing on the surface yet. Copied: kept
    // pictures stand in for what is written down, with the painter not set
    // up. Drawing: the painter is set up and drawing goes on directly.
    enum class Phase : unsigned char { Holding, Copied, Drawing };
    Phase phase = Phase::Holding;
    // What is drawn is exactly what the key says, beginning with a fill of
    // the whole client area: worth keeping.
    bool keep = true;
};

struct DcAccess {
    static DeferredPaint*& Held(CDC& dc) { return dc.m_target.held; }
    static QPainter*& Painter(CDC& dc) { return dc.m_target.painter; }
};

namespace {

// Paints nest (a paint may send a message that paints another window), so
// the records form a stack; each keeps its room from paint to paint.
constexpr int kMaxDepth = 8;
DeferredPaint g_records[kMaxDepth];
// The first free record; a pointer, so that each paint's begin and end
// compare and step it without indexing.
DeferredPaint* g_free = g_records;

void Replay(QPainter* p, const DeferredOp& op)
{
    if (op.kind == DeferredOp::Fill) {
        p->fillRect(QRect(op.rect.left, op.rect.top, op.rect.right - op.rect.left, op.rect.bottom - op.rect.top),
                    ToQColor(op.color));
        return;
    }
    const TextState st{op.color, op.bkColor, op.bkMode, op.font};
    DrawTextNow(p, st, op.text, op.length, &op.rect, op.format);
}

void Draw(CDC& dc)
{
    DeferredPaint* d = DcAccess::Held(dc);
    if (!d || d->phase == DeferredPaint::Phase::Drawing)
        return;
    const bool copied = d->phase == DeferredPaint::Phase::Copied;
    d->phase = DeferredPaint::Phase::Drawing;
    QPainter* p = d->painter;
    p->save();
    p->setClipRect(QRect(d->origin.x, d->origin.y, d->key.width, d->key.height));
    p->translate(d->origin.x, d->origin.y);
    DcAccess::Painter(dc) = p;
    if (copied)
        return;  // the picture is already there
    for (int i = 0; i < d->count; ++i)
        Replay(p, d->ops[i]);
}

// The record has no room for what comes: draw what it holds, then go on
// directly, and keep nothing.
void StopDeferring(CDC& dc)
{
    DeferredPaint* d = DcAccess::Held(dc);
    if (!d || d->phase == DeferredPaint::Phase::Drawing)
        return;
    d->keep = false;
    Draw(dc);
}

// A paint that drew: what it drew is kept where worth it, and its
// painter restored. Apart, so that the way of a copied picture saves and
// restores few registers.
[[gnu::noinline]] void EndDrawnPaint(DeferredPaint& d)
{
    if (d.keep)
        KeepCellImage(d.key, *d.image, d.origin.x * d.key.scale, d.origin.y * d.key.scale);
    d.painter->restore();
}

void FinishDeferredPaint(CDC& dc)
{
    DeferredPaint* d = DcAccess::Held(dc);
    // Paints nest; each ends before the one it is nested in.
    VARNEL_ASSERT(d + 1 == g_free && d >= g_records);
    // A paint that drew nothing leaves the pixels as they are.
    if (d->phase == DeferredPaint::Phase::Holding && d->count > 0 &&
        !DrawCellImage(d->key, *d->image, d->origin.x * d->key.scale, d->origin.y * d->key.scale))
        Draw(dc);
    if (d->phase == DeferredPaint::Phase::Drawing)
        EndDrawnPaint(*d);
    DcAccess::Painter(dc) = nullptr;
    DcAccess::Held(dc) = nullptr;
    g_free = d;
}

// The paint of a client area that is the fill with background and then a
// single line, drawn straight into the surface from pictures of the
// line's glyphs; false, with nothing drawn, where the toolkit must draw it.
// face is the text's face (FaceOf).
bool DrawLineOnPlain(const DeferredPaint& d, const TextState& st, const FontFace& face, LPCTSTR text, int count,
                     const RECT* rect, UINT format, COLORREF background)
{
    const FontLine& line = face.line;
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
    // Made only off the ASCII road: even an empty one costs an allocation.
    std::optional<QRawFont> raw;
    if (SimpleAsciiGlyphs(face, text, count, &glyphs)) {
        l.width = glyphs.width;
        PlaceLine(l, line.ascent + line.descent, box, format);
    } else {
        QString s = DisplayText(text, count);
        const LineLayout laid = LayOutLine(st, face.metrics, line, s, box, format);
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
        glyphs.raw = &raw.emplace(laid.run.rawFont());
        l = laid;
    }
    // The paint's clip is the client area, and the line's rectangle where
    // the line reaches beyond it.
    const QRect client(d.origin.x, d.origin.y, d.key.width, d.key.height);
    QRect clip = client;
    if (l.clip)
        clip &= box.translated(d.origin.x, d.origin.y);
    PlainLine plain;
    plain.face = face.id;
    plain.raw = glyphs.raw;
    plain.glyphs = glyphs.index;
    plain.xs = glyphs.x;
    plain.count = glyphs.count;
    plain.ascent = line.ascent;
    plain.lineHeight = line.ascent + line.descent;
    plain.pen = ToQRgb(st.textColor);
    plain.background = ToQRgb(background);
    plain.dpr = dpr;
    plain.topLeft = QPoint(dpr * (d.origin.x + l.x), dpr * (d.origin.y + l.y));
    plain.clip = QRect(clip.topLeft() * dpr, clip.size() * dpr);
    plain.fill = QRect(client.topLeft() * dpr, client.size() * dpr);
    plain.hints = p->renderHints();
    return DrawGlyphPictures(*d.image, plain);
}

}  // namespace

bool DeferPaint(CDC& dc, QPainter* painter, QImage* image, POINT origin, int width, int height)
{
    if (g_free == g_records + kMaxDepth || width <= 0 || height <= 0)
        return false;
    DeferredPaint& d = *g_free++;
    d.painter = painter;
    d.image = image;
    d.origin = origin;
    d.dpr = image->devicePixelRatio();
    // Only the head: the bytes past the length are never read.
    d.key.width = std::uint16_t(width);
    d.key.height = std::uint16_t(height);
    d.key.scale = std::uint8_t(d.dpr);
    d.key.length = 0;
    d.key.overflow = false;
    d.count = 0;
    d.phase = DeferredPaint::Phase::Holding;
    d.keep = true;
    DcAccess::Held(dc) = &d;
    return true;
}

void DrawDirectly(CDC& dc, QPainter* painter) { DcAccess::Painter(dc) = painter; }

void FinishPaint(CDC& dc)
{
    if (DcAccess::Held(dc)) {
        FinishDeferredPaint(dc);
        return;
    }
    QPainter*& p = DcAccess::Painter(dc);
    if (p && p->isActive())
        p->restore();
    p = nullptr;
}

bool IsDeferred(const CDC& dc) { return DcAccess::Held(const_cast<CDC&>(dc)) != nullptr; }

bool HoldFill(CDC& dc, int x, int y, int cx, int cy, COLORREF color)
{
    DeferredPaint* held = DcAccess::Held(dc);
    if (!held || held->phase != DeferredPaint::Phase::Holding || held->count == DeferredPaint::kMaxOps)
        return false;
    DeferredPaint& d = *held;
    if (cx <= 0 || cy <= 0)
        return true;
    DeferredOp& op = d.ops[d.count++];
    op.kind = DeferredOp::Fill;
    op.rect = RECT{x, y, x + cx, y + cy};
    op.color = color;
    if (d.count == 1 && !(x <= 0 && y <= 0 && x + cx >= d.key.width && y + cy >= d.key.height))
        d.keep = false;
    d.key.AppendAll(op.kind, op.rect, color);
    return true;
}

bool HoldText(CDC& dc, const TextState& st, LPCTSTR text, int count, const RECT* rect, UINT format, int* height)
{
    DeferredPaint* held = DcAccess::Held(dc);
    if (!held || held->phase == DeferredPaint::Phase::Drawing)
        return false;
    DeferredPaint& d = *held;
    // The face, not the handle: the labels' fonts are alike.
    const FontFace& face = FaceOf(st.font);
    *height = face.line.ascent + face.line.descent;
    const bool holding = d.phase == DeferredPaint::Phase::Holding;
    if (holding && d.count < DeferredPaint::kMaxOps && (format & DT_SINGLELINE) && count <= DeferredOp::kMaxText) {
        if (d.count == 0)
            d.keep = false;  // a paint that does not begin with a fill leaves pixels of the past
        DeferredOp& op = d.ops[d.count++];
        op.kind = DeferredOp::Text;
        op.rect = *rect;
        op.color = st.textColor;
        op.bkColor = st.bkColor;
        op.bkMode = st.bkMode;
        op.format = format;
        op.font = st.font;
        op.length = count;
        // At most four bytes, padded with zeros: moves of fixed sizes into
        // the record and the key, not calls. The key holds the length too,
        // so the padding cannot make two texts alike.
        static_assert(DeferredOp::kMaxText == 4);
        char padded[DeferredOp::kMaxText] = {};
        if (count >= 2) {
            std::memcpy(padded, text, 2);
            if (count == 4)
                std::memcpy(padded + 2, text + 2, 2);
            else if (count == 3)
                padded[2] = text[2];
        } else if (count == 1) {
            padded[0] = text[0];
        }
        std::memcpy(op.text, padded, sizeof padded);
        d.key.AppendAll(op.kind, op.rect, format, face.id, st.textColor, st.bkColor,
                        static_cast<unsigned char>(st.bkMode), static_cast<unsigned char>(count), padded);
        return true;
    }
    // A longer line on a plain fill of the whole client area (a row
    // address) is put together from pictures of its glyphs.
    const DeferredOp& first = d.ops[0];
    const bool plain = holding && d.count == 1 && first.kind == DeferredOp::Fill && first.rect.left <= 0 &&
                       first.rect.top <= 0 && first.rect.right >= d.key.width && first.rect.bottom >= d.key.height &&
                       (format & DT_SINGLELINE) && (st.bkMode == TRANSPARENT || st.bkColor == first.color);
    if (plain && DrawLineOnPlain(d, st, face, text, count, rect, format, first.color)) {
        // The paint is in place as if copied: whatever is drawn after
        // it sets the painter up first.
        d.phase = DeferredPaint::Phase::Copied;
        d.keep = false;
        return true;
    }
    return false;
}

QPainter* PainterOf(CDC* dc)
{
    if (!dc)
        return nullptr;
    StopDeferring(*dc);
    return DcAccess::Painter(*dc);
}

bool PaintFromCellImage(CDC& dc, const CellKey& key)
{
    DeferredPaint* d = DcAccess::Held(dc);
    if (!d || d->phase != DeferredPaint::Phase::Holding || d->count != 0) {
        if (d) {
            d->keep = false;
            Draw(dc);
        }
        return false;
    }
    const std::uint16_t w = d->key.width, h = d->key.height;
    const std::uint8_t scale = d->key.scale;
    d->key = key;
    d->key.width = w;
    d->key.height = h;
    d->key.scale = scale;
    const int x = d->origin.x * int(d->dpr), y = d->origin.y * int(d->dpr);
    if (DrawCellImage(d->key, *d->image, x, y)) {
        d->phase = DeferredPaint::Phase::Copied;
        return true;
    }
    // Drawn by the caller, opaquely over the whole client area: kept.
    d->phase = DeferredPaint::Phase::Drawing;
    QPainter* p = d->painter;
    p->save();
    p->setClipRect(QRect(d->origin.x, d->origin.y, w, h));
    p->translate(d->origin.x, d->origin.y);
    DcAccess::Painter(dc) = p;
    return false;
}

void ForgetKeptPictures()
{
    ForgetCellImages();
    ForgetGlyphPictures();
}

}  // namespace platform_internal
