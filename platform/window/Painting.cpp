// Invalidation and painting: windows paint into their top-level window's
// backing image, parents before children, each clipped to its update
// region within its client area (and its parent's), children excluded
// from their parent's painting.
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/drawing/Drawing.h"
#include "platform/public/CDC.h"
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// Above this many pixels a window is not a cell: its pictures are not kept.
constexpr int kMaxCellArea = 4096;

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

QRect ToQ(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The visible children of rec that meet the area, as one region. Taking
// hundreds of cells out of a parent's region one at a time costs time in
// the square of their number; joined in pairs, then taken out at once, it
// is the same region at a fraction of the cost.
QRegion ChildrenRegion(const WindowRecord* rec, const QRect& area)
{
    std::vector<QRegion> pieces;
    for (const WindowRecord* c : rec->children) {
        if (!c->Visible())
            continue;
        const QRect r = ToQ(WindowRectInSurface(c));
        if (r.intersects(area))
            pieces.emplace_back(r);
    }
    while (pieces.size() > 1) {
        std::size_t joined = 0;
        for (std::size_t i = 0; i + 1 < pieces.size(); i += 2)
            pieces[joined++] = pieces[i].united(pieces[i + 1]);
        if (pieces.size() % 2)
            pieces[joined++] = std::move(pieces.back());
        pieces.resize(joined);
    }
    return pieces.empty() ? QRegion() : pieces[0];
}

// The client area of rec in surface coordinates, cut by its ancestors'.
QRect VisibleClient(const WindowRecord* rec, POINT* origin = nullptr)
{
    // A control straight on its top-level window (every grid cell): its
    // rectangle in the parent's client area, cut by that area.
    if (rec->parent && !rec->parent->parent) {
        const int border = rec->HasBorder() ? 1 : 0;
        const POINT o{rec->rect.left + border, rec->rect.top + border};
        const RECT c = ClientRectOf(rec), pc = ClientRectOf(rec->parent);
        if (origin)
            *origin = o;
        const RECT clip = Intersect(RECT{o.x, o.y, o.x + c.right, o.y + c.bottom}, pc);
        return Empty(clip) ? QRect() : QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    }
    // One walk up, then the origins and the cut from the top down.
    constexpr int kDepth = 32;
    const WindowRecord* chain[kDepth];
    int n = 0;
    for (const WindowRecord* p = rec; p; p = p->parent) {
        if (n == kDepth)
            return QRect();  // deeper than any window tree made
        chain[n++] = p;
    }
    POINT o{0, 0};
    RECT clip{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    while (n-- > 0) {
        const WindowRecord* w = chain[n];
        if (w->parent) {
            o.x += w->rect.left;
            o.y += w->rect.top;
            if (w->HasBorder())
                ++o.x, ++o.y;
        }
        const RECT c = ClientRectOf(w);
        clip = Intersect(clip, RECT{o.x, o.y, o.x + c.right, o.y + c.bottom});
    }
    if (origin)
        *origin = o;
    return Empty(clip) ? QRect() : QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
}

QRect ToQOrEmpty(const RECT& r) { return Empty(r) ? QRect() : ToQ(r); }

PaintPlace FreshPlace(const WindowRecord* rec)
{
    PaintPlace place;
    place.generation = g_placeGeneration;
    place.outer = WindowRectInSurface(rec);
    const QRect visible = VisibleClient(rec, &place.origin);
    if (!visible.isEmpty())
        place.visible = RECT{visible.left(), visible.top(), visible.right() + 1, visible.bottom() + 1};
    for (const WindowRecord* c : rec->children)
        if (c->Visible() && ToQ(WindowRectInSurface(c)).intersects(visible)) {
            place.childInside = true;
            break;
        }
    const RECT client = ClientRectOf(rec);
    const QRect whole(place.origin.x, place.origin.y, client.right, client.bottom);
    place.cell = !place.childInside && visible == whole && whole.width() * whole.height() <= kMaxCellArea;
    return place;
}

bool SamePlace(const PaintPlace& a, const PaintPlace& b)
{
    auto same = [](const RECT& x, const RECT& y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    };
    return same(a.outer, b.outer) && same(a.visible, b.visible) && a.origin.x == b.origin.x &&
           a.origin.y == b.origin.y && a.childInside == b.childInside && a.cell == b.cell;
}

// Out of line: the paints that find their place kept stay small.
[[gnu::noinline]] void RefreshPlace(WindowRecord* rec) { rec->place = FreshPlace(rec); }

#if VARNEL_ASSERTIONS
// A change that did not say so would paint in the wrong place: one kept
// answer in sixty-four is checked against a fresh one.
unsigned g_placeChecks = 0;
[[gnu::noinline]] void CheckKeptPlace(const WindowRecord* rec)
{
    VARNEL_ASSERT(SamePlace(rec->place, FreshPlace(rec)));
}
#endif

// Every paint asks where its window is, and a Page Down paints hundreds
// of windows that have not moved: the answer is kept until a window moves.
inline const PaintPlace& PlaceOf(WindowRecord* rec)
{
    if (rec->place.generation != g_placeGeneration)
        RefreshPlace(rec);
#if VARNEL_ASSERTIONS
    else if ((++g_placeChecks & 63) == 0)
        CheckKeptPlace(rec);
#endif
    return rec->place;
}

// The window whose WM_PAINT is being sent, with what its paint opens
// with: its BeginPaint takes them from here instead of asking again.
struct CurrentPaint {
    HWND hwnd = nullptr;  // handles are not reused, record addresses may be
    PaintTarget target;
    unsigned paintersEnded = 0;  // g_paintersEnded when the painter was taken
};
CurrentPaint g_currentPaint;

// Fills a rectangle of device pixels, cut by the image's.
inline void FillPixels(uchar* bits, qsizetype stride, int width, int height, RECT d, QRgb value)
{
    d.left = std::max<LONG>(d.left, 0);
    d.top = std::max<LONG>(d.top, 0);
    d.right = std::min<LONG>(d.right, width);
    d.bottom = std::min<LONG>(d.bottom, height);
    if (Empty(d))
        return;
    for (LONG y = d.top; y < d.bottom; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + d.left, d.right - d.left, value);
}

// Apart from the paint that calls it: the common paint, of a window with
// no frame, keeps a small frame of its own. The target comes in registers:
// taken by reference it would keep the caller's in memory.
[[gnu::noinline]] void DrawFrame(WindowRecord* rec, QPainter* p, QImage* image, double dpr)
{
    const RECT o = PlaceOf(rec).outer;
    const RECT clip = PlaceOf(rec->parent).visible;
    const COLORREF c = GetSysColor(COLOR_WINDOWFRAME);
    const QRgb rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    const bool inside = !Empty(o) && clip.left <= o.left && clip.top <= o.top && clip.right >= o.right &&
                        clip.bottom >= o.bottom;
    if (inside && CellImagesUsable(dpr)) {
        // Every edge on a pixel: the sides go straight into the pixels.
        const int s = int(dpr);
        uchar* bits = WritableBits(*image);
        const qsizetype stride = image->bytesPerLine();
        const int w = image->width(), h = image->height();
        const RECT d{o.left * s, o.top * s, o.right * s, o.bottom * s};
        if (d.left >= 0 && d.top >= 0 && d.right <= w && d.bottom <= h && d.bottom - d.top > 2 * s) {
            // The usual frame, all in the image: the top and bottom rows
            // whole, between them the two sides row by row.
            auto row = [&](LONG y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
            for (LONG y = d.top; y < d.top + s; ++y)
                std::fill_n(row(y) + d.left, d.right - d.left, rgb);
            for (LONG y = d.top + s; y < d.bottom - s; ++y) {
                QRgb* line = row(y);
                for (int k = 0; k < s; ++k) {
                    line[d.left + k] = rgb;
                    line[d.right - s + k] = rgb;
                }
            }
            for (LONG y = d.bottom - s; y < d.bottom; ++y)
                std::fill_n(row(y) + d.left, d.right - d.left, rgb);
            return;
        }
        FillPixels(bits, stride, w, h, RECT{d.left, d.top, d.right, d.top + s}, rgb);
        FillPixels(bits, stride, w, h, RECT{d.left, d.bottom - s, d.right, d.bottom}, rgb);
        FillPixels(bits, stride, w, h, RECT{d.left, d.top, d.left + s, d.bottom}, rgb);
        FillPixels(bits, stride, w, h, RECT{d.right - s, d.top, d.right, d.bottom}, rgb);
        return;
    }
    const QRect outer = ToQ(o);
    const QRect sides[] = {
        QRect(outer.left(), outer.top(), outer.width(), 1),
        QRect(outer.left(), outer.bottom(), outer.width(), 1),
        QRect(outer.left(), outer.top(), 1, outer.height()),
        QRect(outer.right(), outer.top(), 1, outer.height()),
    };
    p->save();
    p->setClipRect(ToQOrEmpty(clip));
    for (const QRect& side : sides)
        p->fillRect(side, QColor::fromRgb(rgb));
    p->restore();
}

}  // namespace

void PaintOne(WindowRecord* rec)
{
    const HWND hwnd = rec->handle;
    WindowRecord* root = RootOf(rec);
    const HWND rootHandle = root->handle;
    PaintTarget target;
    if (!TopPaintTarget(root, &target)) {
        SetInvalid(rec, false);
        rec->erase = false;
        rec->update.Clear();
        return;
    }
    const RECT area = PlaceOf(rec).outer;
    if (rec->HasBorder())
        DrawFrame(rec, target.painter, target.image, target.dpr);
    const unsigned before = rec->invalidations;
    // A paint sent from inside this one has its own.
    const CurrentPaint outer = g_currentPaint;
    g_currentPaint = CurrentPaint{hwnd, target, g_paintersEnded};
    // The erase, when one is due, comes from BeginPaint inside the paint.
    CallWindow(hwnd, WM_PAINT, 0, 0);
    g_currentPaint = outer;
    // A handler that did not validate is not asked again and again; but
    // what was invalidated while it painted is painted at the next pass.
    if (WindowRecord* r = Record(hwnd); r && r->invalidations == before) {
        SetInvalid(r, false);
        r->erase = false;
        r->update.Clear();
    }
    RequestFlush(Record(rootHandle), area);
}

namespace {

void PaintTree(WindowRecord* rec);

// Only a child with an invalid window in its tree has anything to paint;
// which they are is read beside the handles, not from each child's record.
[[gnu::noinline]] void PaintChildren(const WindowRecord* rec)
{
    const std::vector<HWND> children = rec->childHandles;
    for (HWND c : children)
        if (PaintPendingIn(c))
            if (WindowRecord* child = Record(c))
                PaintTree(child);
}

void PaintTree(WindowRecord* rec)
{
    // Nothing anywhere to paint: the rest of the walk would find nothing.
    if (g_invalidWindows == 0 || !rec->Visible())
        return;
    const HWND hwnd = rec->handle;
    if (rec->Invalid())
        PaintOne(rec);
    rec = Record(hwnd);
    if (rec && rec->InvalidBelow() != 0)
        PaintChildren(rec);
}

}  // namespace

namespace {

// Apart from InvalidateWindow, the calls it rarely makes: without them its
// common case, a valid cell made invalid, needs no frame at all.
[[gnu::noinline]] void SchedulePass() { SchedulePaintPass(); }

[[gnu::noinline]] void AddToUpdate(WindowRecord* rec, RECT r)
{
    rec->update.Add(r);
    if (!PaintPassPending())
        SchedulePaintPass();
}

}  // namespace

void InvalidateWindow(WindowRecord* rec, const RECT* clientRect, bool erase)
{
    const RECT client = ClientRectOf(rec);
    const RECT r = clientRect ? Intersect(*clientRect, client) : client;
    // A framed window with no client area still has its frame to draw.
    if (Empty(r) && !rec->HasBorder())
        return;
    const bool wasInvalid = rec->Invalid();
    SetInvalid(rec, true);
    ++rec->invalidations;
    if (erase)
        rec->erase = true;
    // Most invalidations find the window valid: its region is r alone.
    if (wasInvalid)
        return AddToUpdate(rec, r);
    rec->update.Reset(r);
    if (!PaintPassPending())
        SchedulePass();
}

void InvalidateShownTree(WindowRecord* rec)
{
    InvalidateWindow(rec, nullptr, true);
    for (WindowRecord* c : rec->children)
        if (c->Visible())
            InvalidateShownTree(c);
}

void InvalidateParentArea(WindowRecord* rec)
{
    if (rec->parent)
        InvalidateWindow(rec->parent, &rec->rect, true);
}

void ValidateWindow(WindowRecord* rec, const RECT* clientRect)
{
    if (!rec->Invalid())
        return;
    if (clientRect) {
        rec->update.Subtract(*clientRect);
        if (!rec->update.IsEmpty())
            return;
    }
    rec->update.Clear();
    SetInvalid(rec, false);
    rec->erase = false;
}

void UpdateNow(WindowRecord* rec)
{
    if (!IsShowing(rec))
        return;
    PaintTree(rec);
}

void PaintPass()
{
    const std::vector<HWND> tops = TopLevelWindows();
    for (HWND h : tops)
        if (WindowRecord* rec = Record(h))
            PaintTree(rec);
}

namespace {

// A paint of part of a window, or of one with children in it, or whose
// pictures are not kept: clipped and translated through the painter.
[[gnu::noinline]] void BeginClippedPaint(WindowRecord* rec, CDC& dc, QPainter* p, const PaintPlace& place,
                                         bool partial)
{
    const POINT o = place.origin;
    const QRect visible = ToQOrEmpty(place.visible);
    p->save();
    if (partial || place.childInside) {
        QRegion region;
        if (partial) {
            for (const RECT& r : rec->update.Rects())
                region += ToQ(r).translated(o.x, o.y);
            region &= visible;
        } else {
            region = visible;
        }
        region -= ChildrenRegion(rec, region.boundingRect());
        p->setClipRegion(region);
    } else {
        p->setClipRect(visible);
    }
    p->translate(o.x, o.y);
    DrawDirectly(dc, p);
}

}  // namespace

bool BeginPaint(WindowRecord* rec, CDC& dc)
{
    PaintTarget t;
    if (g_currentPaint.hwnd == rec->handle && g_currentPaint.paintersEnded == g_paintersEnded)
        t = g_currentPaint.target;
    else if (!TopPaintTarget(RootOf(rec), &t))
        return false;
    const PaintPlace& place = PlaceOf(rec);
    const RECT client = ClientRectOf(rec);
    // Outside a paint (no update region) the whole client area is drawn.
    const bool partial = rec->Invalid() && !rec->update.IsEmpty() && !rec->update.Covers(client);
    if (!partial && place.cell && CellImagesUsable(t.dpr) &&
        DeferPaint(dc, t.painter, t.image, place.origin, client.right, client.bottom))
        return true;
    BeginClippedPaint(rec, dc, t.painter, place, partial);
    return true;
}

bool BeginWindowPaint(WindowRecord* rec, CDC& dc)
{
    const bool begun = BeginPaint(rec, dc);
    if (rec->erase) {
        const HWND hwnd = rec->handle;
        rec->erase = false;
        CallWindow(hwnd, WM_ERASEBKGND, WPARAM(dc.m_hDC), 0);
        rec = Record(hwnd);
        if (!rec)
            return begun;
    }
    ValidateWindow(rec, nullptr);
    return begun;
}

void EndPaint(CDC& dc) { FinishPaint(dc); }

}  // namespace platform_internal
