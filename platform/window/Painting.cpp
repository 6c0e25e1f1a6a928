// Invalidation and painting: windows paint into their top-level window's
// backing image, parents before children, each clipped to its own client
// area (and its parent's), children excluded from their parent's painting.
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <vector>

#include "platform/public/CDC.h"
#include "platform/public/CWnd.h"
#include "platform/window/Layer.h"

namespace platform_internal {

namespace {

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

QRect ToQ(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The client area of rec in surface coordinates, cut by its ancestors'.
QRect VisibleClient(const WindowRecord* rec)
{
    const POINT o = ClientOriginInSurface(rec);
    const RECT c = ClientRectOf(rec);
    QRect clip(o.x, o.y, c.right, c.bottom);
    for (const WindowRecord* p = rec->parent; p; p = p->parent) {
        const POINT po = ClientOriginInSurface(p);
        const RECT pc = ClientRectOf(p);
        clip &= QRect(po.x, po.y, pc.right, pc.bottom);
    }
    return clip;
}

void DrawFrame(WindowRecord* rec, QPainter* p)
{
    const QRect outer = ToQ(WindowRectInSurface(rec));
    const COLORREF c = GetSysColor(COLOR_WINDOWFRAME);
    const QColor color(GetRValue(c), GetGValue(c), GetBValue(c));
    p->save();
    p->setClipRect(VisibleClient(rec->parent));
    p->fillRect(QRect(outer.left(), outer.top(), outer.width(), 1), color);
    p->fillRect(QRect(outer.left(), outer.bottom(), outer.width(), 1), color);
    p->fillRect(QRect(outer.left(), outer.top(), 1, outer.height()), color);
    p->fillRect(QRect(outer.right(), outer.top(), 1, outer.height()), color);
    p->restore();
}

}  // namespace

void PaintOne(WindowRecord* rec)
{
    const HWND hwnd = rec->handle;
    WindowRecord* root = RootOf(rec);
    const HWND rootHandle = root->handle;
    if (!TopPainter(root)) {
        rec->invalid = rec->erase = false;
        return;
    }
    if (rec->HasBorder())
        DrawFrame(rec, TopPainter(root));
    if (rec->erase) {
        rec->erase = false;
        CDC dc;
        if (BeginPaint(rec, dc)) {
            CallWindow(hwnd, WM_ERASEBKGND, WPARAM(dc.m_hDC), 0);
            EndPaint(rec, dc);
        }
    }
    unsigned before = 0;
    if (WindowRecord* r = Record(hwnd)) {
        before = r->invalidations;
        CallWindow(hwnd, WM_PAINT, 0, 0);
    }
    // A handler that did not validate is not asked again and again; but
    // what was invalidated while it painted is painted at the next pass.
    if (WindowRecord* r = Record(hwnd); r && r->invalidations == before)
        r->invalid = r->erase = false;
    RequestFlush(Record(rootHandle));
}

namespace {

void PaintTree(WindowRecord* rec)
{
    if (!rec->Visible())
        return;
    const HWND hwnd = rec->handle;
    if (rec->invalid)
        PaintOne(rec);
    rec = Record(hwnd);
    if (!rec || rec->children.empty())
        return;
    std::vector<HWND> children;
    children.reserve(rec->children.size());
    for (WindowRecord* c : rec->children)
        children.push_back(c->handle);
    for (HWND c : children)
        if (WindowRecord* child = Record(c))
            PaintTree(child);
}

void InvalidateTree(WindowRecord* rec)
{
    InvalidateWindow(rec, nullptr, true);
    for (WindowRecord* c : rec->children)
        if (c->Visible())
            InvalidateTree(c);
}

}  // namespace

void InvalidateWindow(WindowRecord* rec, const RECT* clientRect, bool erase)
{
    const RECT client = ClientRectOf(rec);
    RECT r = clientRect ? Intersect(*clientRect, client) : client;
    if (Empty(r) && !rec->HasBorder())
        return;
    if (Empty(r))
        r = RECT{0, 0, 0, 0};
    rec->update = rec->invalid ? Union(rec->update, r) : r;
    rec->invalid = true;
    ++rec->invalidations;
    if (erase)
        rec->erase = true;
    SchedulePaintPass();
}

void InvalidateShownTree(WindowRecord* rec) { InvalidateTree(rec); }

void InvalidateParentArea(WindowRecord* rec)
{
    if (rec->parent)
        InvalidateWindow(rec->parent, &rec->rect, true);
}

void ValidateWindow(WindowRecord* rec, const RECT* clientRect)
{
    if (!rec->invalid)
        return;
    if (clientRect) {
        const RECT& u = rec->update;
        const RECT& v = *clientRect;
        if (!(v.left <= u.left && v.top <= u.top && v.right >= u.right && v.bottom >= u.bottom))
            return;
    }
    rec->invalid = false;
    rec->erase = false;
}

void UpdateNow(WindowRecord* rec)
{
    if (!IsShowing(rec))
        return;
    const HWND root = RootOf(rec)->handle;
    PaintTree(rec);
    RequestFlush(Record(root));
}

void PaintPass()
{
    const std::vector<HWND> tops = TopLevelWindows();
    for (HWND h : tops)
        if (WindowRecord* rec = Record(h))
            PaintTree(rec);
}

bool BeginPaint(WindowRecord* rec, CDC& dc)
{
    QPainter* p = TopPainter(RootOf(rec));
    if (!p)
        return false;
    QRect clip = VisibleClient(rec);
    const POINT o = ClientOriginInSurface(rec);
    if (rec->invalid && !Empty(rec->update))
        clip &= ToQ(rec->update).translated(o.x, o.y);
    p->save();
    bool childInside = false;
    for (const WindowRecord* c : rec->children) {
        if (c->Visible() && ToQ(WindowRectInSurface(c)).intersects(clip)) {
            childInside = true;
            break;
        }
    }
    if (childInside) {
        QRegion region(clip);
        for (const WindowRecord* c : rec->children)
            if (c->Visible())
                region -= ToQ(WindowRectInSurface(c));
        p->setClipRegion(region);
    } else {
        p->setClipRect(clip);
    }
    p->translate(o.x, o.y);
    dc.m_pPainter = p;
    return true;
}

void EndPaint(WindowRecord*, CDC& dc)
{
    if (dc.m_pPainter && dc.m_pPainter->isActive())
        dc.m_pPainter->restore();
    dc.m_pPainter = nullptr;
}

}  // namespace platform_internal
