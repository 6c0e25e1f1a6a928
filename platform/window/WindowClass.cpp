// The generic window class: what every class passes on to.
#include <algorithm>
#include <cstring>

#include "platform/public/CDC.h"
#include "platform/public/CWnd.h"
#include "platform/window/Layer.h"

namespace platform_internal {

LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        rec->text = reinterpret_cast<LPCTSTR>(lParam);
        if (rec->IsTopLevel())
            SetTopTitle(rec);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPTSTR>(lParam);
        const int max = int(wParam);
        if (!buffer || max <= 0)
            return 0;
        const int n = std::min(rec->text.GetLength(), max - 1);
        std::memcpy(buffer, rec->text.GetString(), std::size_t(n));
        buffer[n] = '\0';
        return n;
    }
    case WM_GETTEXTLENGTH:
        return rec->text.GetLength();
    case WM_SETFONT:
        rec->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(std::uintptr_t(lParam)))
            InvalidateWindow(rec, nullptr, true);
        return 0;
    case WM_GETFONT:
        return LRESULT(rec->font);
    case WM_SETICON: {
        const int which = wParam == ICON_BIG ? int(ICON_BIG) : int(ICON_SMALL);
        HICON old = rec->icons[which];
        rec->icons[which] = reinterpret_cast<HICON>(lParam);
        if (rec->IsTopLevel())
            SetTopIcon(rec);
        return LRESULT(old);
    }
    case WM_PAINT: {
        // Nothing of its own to draw; the erase, when due, and the
        // validation come with BeginPaint, as on the reference system.
        CDC dc;
        if (BeginWindowPaint(rec, dc))
            EndPaint(Record(hwnd), dc);
        return 0;
    }
    case WM_ERASEBKGND:
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window.
        if (wParam == VK_F4)
            CallWindow(RootOf(rec)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            CallWindow(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        if (rec->wnd)
            rec->wnd->DestroyWindow();
        else
            DestroyHandle(hwnd);
        return 0;
    default:
        return 0;
    }
}

}  // namespace platform_internal
