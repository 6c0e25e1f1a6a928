// The generic window class: what every class passes on to.
#include <algorithm>
#include <cstring>

#include "platform/public/CDC.h"
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// F10 pressed and let go with no other key between enters the menu bar, as
// Alt alone does (the toolkit's menu bar watches Alt itself).
bool g_menuKeyDown = false;

// Remembers F10 between calls: the first press of plain F10 sets g_menuKeyDown, and the first
// press of another key clears it. F10 down, A down, F10 up therefore returns false, while F10 down
// and up alone returns true at the release.
bool MenuKeyCompleted(UINT message, WPARAM vk, LPARAM lParam)
{
    if (message == WM_SYSKEYDOWN || message == WM_KEYDOWN) {
        // Bit 30 is set when the key was already down, so the auto-repeat of a held F10 leaves the
        // flag as the first press set it.
        const bool repeat = (lParam & (LPARAM(1) << 30)) != 0;
        if (!repeat)
            g_menuKeyDown = message == WM_SYSKEYDOWN && vk == VK_F10 && GetKeyState(VK_SHIFT) >= 0 &&
                            GetKeyState(VK_CONTROL) >= 0;
        return false;
    }
    // The flag is read before the lines below clear it. The release of another key clears it too.
    const bool completed = message == WM_SYSKEYUP && vk == VK_F10 && g_menuKeyDown;
    if (message == WM_SYSKEYUP || message == WM_KEYUP)
        g_menuKeyDown = false;
    return completed;
}

}  // namespace

LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Record(hwnd);
    // Record gives null for a destroyed window, so a late message ends here.
    if (!rec)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        rec->text = reinterpret_cast<LPCTSTR>(lParam);
        if (rec->IsTopLevel())
            SetTopTitle(rec);
        NotifyAccessibility(AccessChange::TextChanged, hwnd);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPTSTR>(lParam);
        const int max = int(wParam);
        if (!buffer || max <= 0)
            return 0;
        // One place is kept for the terminator: "Hello" with max 4 copies "Hel" and returns 3.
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
        // A value other than ICON_BIG counts as small, which keeps the index inside the
        // two-element array.
        const int which = wParam == ICON_BIG ? int(ICON_BIG) : int(ICON_SMALL);
        HICON old = rec->icons[which];
        rec->icons[which] = reinterpret_cast<HICON>(lParam);
        if (rec->IsTopLevel())
            SetTopIcon(rec);
        return LRESULT(old);
    }
    case WM_PAINT: {
        // Nothing of its own to draw; the erase, when due, and the
        // validation come with BeginPaint, as on Windows.
        CDC dc;
        if (BeginWindowPaint(rec, dc))
            EndPaint(dc);
        return 0;
    }
    case WM_ERASEBKGND:
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Sent to the root because WM_SYSCOMMAND below enters menu mode just for a top-level
        // window.
        if (MenuKeyCompleted(message, wParam, lParam))
            CallWindow(RootOf(rec)->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSKEYDOWN:
        // A press never completes the pair, so the result is dropped; the call is made for the
        // flag it updates.
        MenuKeyCompleted(message, wParam, lParam);
        // Alt+F4 closes the top-level window.
        if (wParam == VK_F4)
            CallWindow(RootOf(rec)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by the system and masked off: 0xF063
        // still matches SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            CallWindow(hwnd, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_KEYMENU && rec->IsTopLevel())
            EnterMenuMode(hwnd);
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
