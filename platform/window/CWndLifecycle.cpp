// CWnd: creation and destruction of windows.
#include "platform/public/CWnd.h"

#include <algorithm>
#include <vector>

#include "platform/public/CFont.h"
#include "platform/window/Window.h"

using namespace platform_internal;

namespace platform_internal {

void (*g_accessListener)(AccessChange change, HWND hwnd) = nullptr;
void (*g_topLevelCreatedHook)() = nullptr;

HWND CreateWindowRecord(CWnd* wnd, DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                        const RECT& rect, HWND parent, UINT id, HMENU menu)
{
    ClassProc proc = FindWindowClass(className);
    WindowRecord* parentRec = Record(parent);
    if (!proc || ((style & WS_CHILD) && !parentRec))
        return nullptr;
    WindowRecord* rec = NewRecord();
    const HWND hwnd = rec->handle;
    rec->proc = proc;
    rec->dialogClass = IsDialogClass(proc);
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = exStyle;
    rec->id = id;
    rec->text = windowName;
    rec->rect = rect;
    if (style & WS_CHILD) {
        AttachChild(parentRec, rec);
    } else {
        rec->owner = parentRec ? RootOf(parentRec)->handle : nullptr;
        AddTopLevel(hwnd);
        if (g_topLevelCreatedHook)
            g_topLevelCreatedHook();
        CreateTopLevel(rec);
        if (menu) {
            rec->menu = menu;
            AttachMenu(rec, menu);
        }
        SyncTopGeometry(rec);
        SetTopTitle(rec);
    }
    if (wnd) {
        rec->wnd = wnd;
        wnd->m_hWnd = hwnd;
    }
    const LRESULT created = CallWindow(hwnd, WM_CREATE, 0, 0);
    if (!Record(hwnd))
        return nullptr;
    if (created == -1) {
        DestroyHandle(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE) {
        if (rec->IsTopLevel()) {
            ShowHandle(hwnd, true);
        } else if ((rec = Record(hwnd))) {
            // Visible from the start: no WM_SHOWWINDOW, just a first paint.
            rec->style |= WS_VISIBLE;
            PlaceChanged();
            InvalidateShownTree(rec);
            NotifyAccessibility(AccessChange::Created, hwnd);
        }
    }
    return Record(hwnd) ? hwnd : nullptr;
}

namespace {

// WM_DESTROY to a window and then to each of its descendants, parents
// before children, before any of them hears WM_NCDESTROY.
void SendDestroy(HWND hwnd)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return;
    rec->destroying = true;
    NotifyAccessibility(AccessChange::Destroyed, hwnd);
    ForgetInputOf(rec);
    KillTimersOf(hwnd);
    CallWindow(hwnd, WM_DESTROY, 0, 0);
    rec = Record(hwnd);
    if (!rec)
        return;
    std::vector<HWND> children;
    for (WindowRecord* c : rec->children)
        children.push_back(c->handle);
    for (HWND c : children)
        if (WindowRecord* r = Record(c); r && !r->destroying)
            SendDestroy(c);
}

// WM_NCDESTROY to the descendants, children before parents, then the
// record goes. A descendant whose own destruction is still running further
// up the stack is left to it, apart from this window.
void FinishDestroy(HWND hwnd)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return;
    std::vector<HWND> children;
    for (WindowRecord* c : rec->children)
        children.push_back(c->handle);
    for (HWND c : children) {
        WindowRecord* child = Record(c);
        if (!child)
            continue;
        if (child->destroyCall) {
            DetachChild(child);
            continue;
        }
        FinishDestroy(c);
        rec = Record(hwnd);
        if (!rec)
            return;
    }
    CallWindow(hwnd, WM_NCDESTROY, 0, 0);
    rec = Record(hwnd);
    if (!rec)
        return;
    if (rec->wnd)
        rec->wnd->m_hWnd = nullptr;
    CWnd* owned = rec->ownedWnd;
    CFont* ownedFont = rec->ownedFont;
    if (rec->top)
        DestroyTopLevel(rec);
    if (rec->menu)
        DestroyMenuTree(rec->menu);
    DeleteRecord(rec);
    delete owned;
    delete ownedFont;
}

}  // namespace

BOOL DestroyHandle(HWND hwnd)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec || rec->destroying)
        return FALSE;
    rec->destroying = true;
    rec->destroyCall = true;
    // Owned top-level windows go first, as their owner's property.
    if (rec->IsTopLevel()) {
        const std::vector<HWND> tops = TopLevelWindows();
        for (HWND t : tops)
            if (WindowRecord* r = Record(t); r && r->owner == hwnd)
                DestroyHandle(t);
        rec = Record(hwnd);
        if (!rec)
            return TRUE;
    }
    if (rec->IsTopLevel())
        ShowTopLevel(rec, false);
    else if (IsShowing(rec))
        InvalidateParentArea(rec);
    SendDestroy(hwnd);
    if (WindowRecord* r = Record(hwnd))
        r->destroyCall = false;
    FinishDestroy(hwnd);
    return TRUE;
}

}  // namespace platform_internal

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    const HWND hwnd = m_hWnd;
    if (Record(hwnd))
        DestroyHandle(hwnd);
    // An object deleted by its own WM_DESTROY or WM_NCDESTROY handler leaves
    // a window that is still on its way out: it must not reach this object
    // again.
    if (WindowRecord* rec = Record(hwnd); rec && rec->wnd == this)
        rec->wnd = nullptr;
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    WindowRecord* rec = Record(hwnd);
    return rec ? rec->wnd : nullptr;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void*)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id)
{
    if (Record(m_hWnd))
        return FALSE;
    return CreateWindowRecord(this, exStyle, className, windowName, style, rect,
                              parent ? parent->m_hWnd : nullptr, id, nullptr) != nullptr;
}

BOOL CWnd::DestroyWindow() { return DestroyHandle(m_hWnd); }
