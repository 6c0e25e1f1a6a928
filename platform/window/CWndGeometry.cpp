// CWnd: rectangles, coordinates, moving and centring.
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

using namespace platform_internal;

namespace platform_internal {

namespace {

// A top-level rect is already in screen coordinates; a child's is relative to its parent's client
// area. With that area's origin at (100, 50), a child at {10, 20, 60, 40} gives {110, 70, 160,
// 90}.
RECT ScreenRect(const WindowRecord* rec)
{
    if (rec->IsTopLevel())
        return rec->rect;
    const POINT o = ClientOriginOnScreen(rec->parent);
    return RECT{o.x + rec->rect.left, o.y + rec->rect.top, o.x + rec->rect.right, o.y + rec->rect.bottom};
}

}  // namespace

// Takes screen coordinates for a top-level window and parent client coordinates for a child. An
// unchanged rect causes neither repainting nor messages.
void MoveHandle(HWND hwnd, const RECT& rect, bool repaint)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return;
    const RECT old = rec->rect;
    const bool resized = (old.right - old.left) != (rect.right - rect.left) ||
                         (old.bottom - old.top) != (rect.bottom - rect.top);
    const bool moved = old.left != rect.left || old.top != rect.top;
    if (!resized && !moved)
        return;
    // Must run while rec->rect still holds the old place, so that the parent repaints what the
    // child uncovers.
    if (!rec->IsTopLevel() && repaint && IsShowing(rec))
        InvalidateParentArea(rec);
    rec->rect = rect;
    PlaceChanged();
    if (rec->IsTopLevel()) {
        SyncTopGeometry(rec);
        if (resized)
            InvalidateShownTree(rec);
    } else if (repaint && IsShowing(rec)) {
        InvalidateShownTree(rec);
    }
    if (moved) {
        // WM_MOVE carries the client origin on the screen for a top-level window, but the new left
        // and top within the parent for a child.
        const POINT o = rec->IsTopLevel() ? ClientOriginOnScreen(rec) : POINT{rect.left, rect.top};
        CallWindow(hwnd, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
    }
    // The WM_MOVE handler may have destroyed the window, so the record is looked up again before
    // it is used. The size is read afresh too, in case that handler changed it.
    if (resized && (rec = Record(hwnd))) {
        const RECT c = ClientRectOf(rec);
        CallWindow(hwnd, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    }
}

}  // namespace platform_internal

void CWnd::GetClientRect(LPRECT rect) const
{
    if (!rect)
        return;
    WindowRecord* rec = Record(m_hWnd);
    *rect = rec ? ClientRectOf(rec) : RECT{0, 0, 0, 0};
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    // A null pointer is ignored, while a handle without a record yields an all-zero rect. The
    // coordinate conversions below differ: they leave their argument untouched in that case.
    if (!rect)
        return;
    WindowRecord* rec = Record(m_hWnd);
    *rect = rec ? ScreenRect(rec) : RECT{0, 0, 0, 0};
}

void CWnd::ClientToScreen(POINT* point) const
{
    WindowRecord* rec = Record(m_hWnd);
    if (!rec || !point)
        return;
    const POINT o = ClientOriginOnScreen(rec);
    point->x += o.x;
    point->y += o.y;
}

// Field by field: reading a RECT through POINT pointers is undefined, and
// with whole-program optimisation the compiler dropped the results.
void CWnd::ClientToScreen(RECT* rect) const
{
    WindowRecord* rec = Record(m_hWnd);
    if (!rec || !rect)
        return;
    const POINT o = ClientOriginOnScreen(rec);
    rect->left += o.x;
    rect->top += o.y;
    rect->right += o.x;
    rect->bottom += o.y;
}

void CWnd::ScreenToClient(POINT* point) const
{
    WindowRecord* rec = Record(m_hWnd);
    if (!rec || !point)
        return;
    const POINT o = ClientOriginOnScreen(rec);
    point->x -= o.x;
    point->y -= o.y;
}

void CWnd::ScreenToClient(RECT* rect) const
{
    WindowRecord* rec = Record(m_hWnd);
    if (!rec || !rect)
        return;
    const POINT o = ClientOriginOnScreen(rec);
    rect->left -= o.x;
    rect->top -= o.y;
    rect->right -= o.x;
    rect->bottom -= o.y;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    MoveHandle(m_hWnd, RECT{x, y, x + width, y + height}, repaint != FALSE);
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    if (rect)
        MoveHandle(m_hWnd, *rect, repaint != FALSE);
}

// Centres on the given owner, else on the window's own owner or parent, and on the screen's
// available area if that one is missing or not showing.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    WindowRecord* rec = Record(m_hWnd);
    if (!rec)
        return;
    RECT area{0, 0, 800, 600};
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect a = screen->availableGeometry();
        // Edges come from width and height because QRect::right() and bottom() lie one less than
        // left + width and top + height, whereas a RECT's far edges are exclusive.
        area = RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    }
    RECT centre = area;
    HWND ownerHandle = alternateOwner ? alternateOwner->m_hWnd : nullptr;
    if (!ownerHandle)
        ownerHandle = rec->IsTopLevel() ? rec->owner : (rec->parent ? rec->parent->handle : nullptr);
    WindowRecord* owner = Record(ownerHandle);
    if (owner && IsShowing(owner))
        centre = ScreenRect(owner);
    const RECT r = ScreenRect(rec);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // With centre spanning 100 to 500 and w = 200, left is 300 - 100 = 200.
    int left = (centre.left + centre.right) / 2 - w / 2;
    int top = (centre.top + centre.bottom) / 2 - h / 2;
    // Keep it on the screen.
    left = std::max<int>(area.left, std::min<int>(left, area.right - w));
    // The lower bound is applied last, so a window too tall for the area keeps its top edge
    // visible: for an area of 0 to 600 and h = 700, min gives at most -100 and max brings it back
    // to 0.
    top = std::max<int>(area.top, std::min<int>(top, area.bottom - h));
    if (rec->IsTopLevel()) {
        MoveHandle(m_hWnd, RECT{left, top, left + w, top + h}, true);
    } else {
        // The sums above are in screen coordinates, so a child's result is turned back into its
        // parent's client coordinates, which MoveHandle expects.
        const POINT o = ClientOriginOnScreen(rec->parent);
        MoveHandle(m_hWnd, RECT{left - o.x, top - o.y, left - o.x + w, top - o.y + h}, true);
    }
}
