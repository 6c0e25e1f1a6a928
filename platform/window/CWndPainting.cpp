// CWnd: invalidation and painting on request; CPaintDC, the paint of a
// window procedure.
#include <vector>

#include "platform/public/CDC.h"
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

using namespace platform_internal;

// Marks areas of a window as due for painting, or no longer due, and paints on request.
// Invalidating records the area and schedules a pass, so several changes can be painted together,
// while UpdateWindow and RedrawWindow can paint before they return. CPaintDC spans one paint: its
// constructor opens it and its destructor closes it.
void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    if (WindowRecord* rec = Record(m_hWnd))
        InvalidateWindow(rec, rect, erase != FALSE);
}

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::ValidateRect(const RECT* rect)
{
    if (WindowRecord* rec = Record(m_hWnd))
        ValidateWindow(rec, rect);
}

BOOL CWnd::RedrawWindow(const RECT* rectUpdate, void*, UINT flags)
{
    WindowRecord* rec = Record(m_hWnd);
    if (!rec)
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        InvalidateWindow(rec, rectUpdate, (flags & RDW_ERASE) != 0);
        if (flags & RDW_ALLCHILDREN) {
            // Every descendant, not only the children.
            const bool erase = (flags & RDW_ERASE) != 0;
            // The loop only marks windows and sends no message, so plain record pointers stay
            // good. Descendants are marked whole, because rectUpdate is in this window's
            // coordinates.
            std::vector<WindowRecord*> pending(rec->children.begin(), rec->children.end());
            while (!pending.empty()) {
                WindowRecord* c = pending.back();
                pending.pop_back();
                InvalidateWindow(c, nullptr, erase);
                pending.insert(pending.end(), c->children.begin(), c->children.end());
            }
        }
    }
    if (flags & RDW_VALIDATE)
        ValidateWindow(rec, rectUpdate);
    // Suppresses an erase that was pending.
    if (flags & RDW_NOERASE)
        rec->erase = false;
    if (flags & RDW_UPDATENOW) {
        // PaintOne paints this window alone; UpdateNow also walks down to invalid descendants.
        if (flags & RDW_NOCHILDREN) {
            if (rec->Invalid() && IsShowing(rec))
                PaintOne(rec);
        } else {
            UpdateNow(rec);
        }
    }
    return TRUE;
}

void CWnd::UpdateWindow()
{
    WindowRecord* rec = Record(m_hWnd);
    if (rec && rec->Invalid() && IsShowing(rec))
        PaintOne(rec);
}

CPaintDC::CPaintDC(CWnd* wnd)
{
    WindowRecord* rec = Record(wnd ? wnd->m_hWnd : nullptr);
    // The erase may destroy the window, yet a paint that was begun still reports true, so the
    // destructor ends it.
    if (rec)
        m_begun = BeginWindowPaint(rec, *this);
}

CPaintDC::~CPaintDC()
{
    if (m_begun)
        EndPaint(*this);
}
