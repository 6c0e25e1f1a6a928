// CWnd: text, relations, enabled and visible state, focus, capture, font,
// icon, menu and message boxes.
#include <cstring>

#include "platform/public/CFont.h"
#include "platform/public/CMenu.h"
#include "platform/public/CWinApp.h"
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

using namespace platform_internal;

namespace platform_internal {

// Reads and changes a window's state, either in its record or by sending it a message. ShowHandle
// and EnableHandle do the work for ShowWindow and EnableWindow: they change the style bit, take
// focus and capture away from a window being hidden or disabled, send the message and then notify
// accessibility. Both return the earlier state and stop early when nothing would change.
bool ShowHandle(HWND hwnd, bool show)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return false;
    const bool was = rec->Visible();
    if (was == show)
        return was;
    if (show) {
        rec->style |= WS_VISIBLE;
    } else {
        ForgetInputOf(rec);
        rec->style &= ~WS_VISIBLE;
    }
    // Kept paint places remember whether a visible child lies inside, so a change of visibility
    // makes them stale.
    PlaceChanged();
    CallWindow(hwnd, WM_SHOWWINDOW, show, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window, so the old pointer cannot be used
    // past this point.
    rec = Record(hwnd);
    if (!rec)
        return was;
    NotifyAccessibility(show ? AccessChange::Shown : AccessChange::Hidden, hwnd);
    if (rec->IsTopLevel()) {
        ShowTopLevel(rec, show);
        if (show)
            InvalidateShownTree(rec);
    } else if (show) {
        InvalidateShownTree(rec);
    } else {
        // A parent does not paint beneath its visible children, so the area uncovered here has to
        // be drawn now.
        InvalidateParentArea(rec);
    }
    return was;
}

bool EnableHandle(HWND hwnd, bool enable)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return false;
    const bool was = rec->Enabled();
    if (was == enable)
        return was;
    if (enable) {
        rec->style &= ~WS_DISABLED;
    } else {
        ForgetInputOf(rec);
        rec->style |= WS_DISABLED;
    }
    if (rec->IsTopLevel())
        SetTopEnabled(rec, enable);
    CallWindow(hwnd, WM_ENABLE, enable, 0);
    NotifyAccessibility(AccessChange::EnabledChanged, hwnd);
    return was;
}

}  // namespace platform_internal

CWnd* CWnd::GetParent() const
{
    WindowRecord* rec = Record(m_hWnd);
    if (!rec)
        return nullptr;
    if (rec->parent)
        return rec->parent->wnd;
    // A pop-up window's parent is its owner.
    return (rec->style & WS_POPUP) ? FromHandle(rec->owner) : nullptr;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    WindowRecord* rec = Record(m_hWnd);
    if (!rec)
        return nullptr;
    // Direct children only; when several share an identifier, the first in child order is
    // returned.
    for (WindowRecord* c : rec->children)
        if (c->id == UINT(id))
            return c->wnd;
    return nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    WindowRecord* rec = Record(m_hWnd);
    return rec ? int(rec->id) : 0;
}

DWORD CWnd::GetStyle() const
{
    WindowRecord* rec = Record(m_hWnd);
    return rec ? rec->style : 0;
}

DWORD CWnd::GetExStyle() const
{
    WindowRecord* rec = Record(m_hWnd);
    return rec ? rec->exStyle : 0;
}

void CWnd::SetWindowText(LPCTSTR text)
{
    // A null text is sent as an empty string, so the handler gets a valid pointer.
    CallWindow(m_hWnd, WM_SETTEXT, 0, LPARAM(text ? text : ""));
}

int CWnd::GetWindowTextLength() const { return int(CallWindow(m_hWnd, WM_GETTEXTLENGTH, 0, 0)); }

int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const
{
    if (!buffer || maxCount <= 0)
        return 0;
    // CallWindow returns 0 without writing anything if the window is gone; the caller still finds
    // a terminated string.
    buffer[0] = '\0';
    return int(CallWindow(m_hWnd, WM_GETTEXT, WPARAM(maxCount), LPARAM(buffer)));
}

int CWnd::GetWindowText(CString& text) const
{
    const int length = GetWindowTextLength();
    // One more than the length, for the terminator: a text of 5 characters asks for a buffer of 6.
    // The string is then cut to the count really copied.
    LPTSTR buffer = text.GetBuffer(length + 1);
    const int got = GetWindowText(buffer, length + 1);
    text.ReleaseBuffer(got);
    return got;
}

CWnd* CWnd::SetFocus()
{
    // Read before the change, and returned even when SetFocusWindow refuses a hidden or disabled
    // window.
    CWnd* old = FromHandle(FocusWindow());
    SetFocusWindow(m_hWnd);
    return old;
}

CWnd* CWnd::GetFocus() { return FromHandle(FocusWindow()); }

CWnd* CWnd::SetCapture()
{
    CWnd* old = FromHandle(CaptureWindow());
    if (Record(m_hWnd))
        SetCaptureWindow(m_hWnd);
    return old;
}

CWnd* CWnd::GetCapture() { return FromHandle(CaptureWindow()); }

BOOL CWnd::ReleaseCapture()
{
    SetCaptureWindow(nullptr);
    return TRUE;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    // Needed before the inversion below: EnableHandle returns false for a missing window, which
    // would come out as TRUE.
    if (!Record(m_hWnd))
        return FALSE;
    // Nonzero when the window was disabled before.
    return EnableHandle(m_hWnd, enable != FALSE) ? FALSE : TRUE;
}

BOOL CWnd::IsWindowEnabled() const
{
    WindowRecord* rec = Record(m_hWnd);
    return rec && rec->Enabled();
}

BOOL CWnd::ShowWindow(int command)
{
    // Any command but SW_HIDE simply shows the window. The result tells whether it was visible
    // before.
    return ShowHandle(m_hWnd, command != SW_HIDE);
}

BOOL CWnd::IsWindowVisible() const
{
    WindowRecord* rec = Record(m_hWnd);
    return rec && IsShowing(rec);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    CallWindow(m_hWnd, WM_SETFONT, WPARAM(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(CallWindow(m_hWnd, WM_GETFONT, 0, 0)));
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(
        CallWindow(m_hWnd, WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, LPARAM(icon)));
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    WindowRecord* rec = Record(m_hWnd);
    // Read straight from the record, without a message, unlike SetIcon.
    return rec ? rec->icons[bigIcon ? ICON_BIG : ICON_SMALL] : nullptr;
}

CMenu* CWnd::GetMenu() const
{
    WindowRecord* rec = Record(m_hWnd);
    return rec ? CMenu::FromHandle(rec->menu) : nullptr;
}

