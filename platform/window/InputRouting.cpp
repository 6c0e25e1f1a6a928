// Input: the surface's mouse and keys become window messages for the
// window under the mouse (or with the capture) and the window with the
// focus, each first offered to PreTranslateMessage up to the top-level.
#include <QElapsedTimer>
#include <QWidget>

#include <array>

#include "platform/public/CWnd.h"
#include "platform/public/CodePage.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// Turns mouse and key input on a top-level surface into window messages, and keeps the focus, the
// capture and the last known modifiers and buttons. RouteMouse and RouteKey choose a target, build
// the message and hand it to DeliverMessage. The focus and capture handles may outlive their
// windows, so they are looked up through Record before use. GetKeyState answers from the state
// left by the last routed input.
HWND g_focus = nullptr;
HWND g_capture = nullptr;
UINT g_modifiers = 0;
UINT g_buttons = 0;

DWORD MessageTime()
{
    // Started by the first call, so times count milliseconds from then; DWORD wraps after about
    // 49.7 days.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return DWORD(clock.elapsed());
}

bool Contains(const WindowRecord* ancestor, const WindowRecord* rec)
{
    for (; rec; rec = rec->parent)
        if (rec == ancestor)
            return true;
    return false;
}

// The deepest visible, enabled window under a surface point; hidden and
// disabled windows are passed over, so their parent takes the input.
WindowRecord* HitTest(WindowRecord* rec, int x, int y)
{
    // Last child first: where siblings overlap, the later one takes the input.
    for (auto it = rec->children.rbegin(); it != rec->children.rend(); ++it) {
        WindowRecord* c = *it;
        if (!c->Visible() || !c->Enabled())
            continue;
        const RECT r = WindowRectInSurface(c);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return HitTest(c, x, y);
    }
    return rec;
}

}  // namespace

void SetModifierState(UINT modifiers) { g_modifiers = modifiers; }

void RouteMouse(HWND top, UINT message, int x, int y, UINT keyFlags)
{
    WindowRecord* root = Record(top);
    if (!root || !root->Enabled())
        return;
    // The mouse flags carry Shift and Control but not Alt, so Alt is kept from what was set
    // before.
    SetModifierState((g_modifiers & kAltModifier) | (keyFlags & (MK_SHIFT | MK_CONTROL)));
    g_buttons = keyFlags & (MK_LBUTTON | MK_RBUTTON);
    WindowRecord* target = Record(g_capture);
    // A capture counts only within its own top-level window. The captured window gets the mouse
    // even outside its area, so client coordinates can be negative.
    if (!target || RootOf(target) != root)
        target = HitTest(root, x, y);
    if (message == WM_LBUTTONDBLCLK && !ClassWantsDoubleClicks(target->proc))
        message = WM_LBUTTONDOWN;
    const POINT o = ClientOriginInSurface(target);
    // Surface points start below the menu bar. With the root at (100, 50) and a bar 20 high,
    // surface point (10, 5) is (110, 75) on the screen.
    const POINT screen{x + root->rect.left, y + root->rect.top + MenuBarHeight(root)};
    MSG msg{target->handle, message, keyFlags, MAKELPARAM(x - o.x, y - o.y), MessageTime(), screen};
    DeliverMessage(msg);
}

void RouteKey(HWND top, bool down, UINT vk, bool autoRepeat, const std::u32string& text, UINT modifiers)
{
    WindowRecord* root = Record(top);
    if (!root || !root->Enabled())
        return;
    SetModifierState(modifiers);
    WindowRecord* focus = Record(g_focus);
    WindowRecord* target = focus && RootOf(focus) == root && IsEnabledChain(focus) ? focus : root;
    const HWND hwnd = target->handle;
    const bool alt = (modifiers & kAltModifier) != 0;
    const bool sys = alt || vk == VK_F10 || vk == VK_MENU;
    // Bit 0 is a repeat count of one, bit 29 Alt, bit 30 a key that was already down, bit 31 a
    // release. Releasing a key gives 0xC0000001, and 0xE0000001 with Alt held.
    LPARAM lParam = 1;
    if (alt)
        lParam |= LPARAM(1) << 29;
    if (!down)
        lParam |= (LPARAM(1) << 30) | LPARAM(0x80000000u);
    else if (autoRepeat)
        lParam |= LPARAM(1) << 30;
    if (vk != 0) {
        const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        MSG msg{hwnd, message, vk, lParam, MessageTime(), {0, 0}};
        if (!DeliverMessage(msg))
            return;  // consumed: nothing is translated into characters
    }
    if (!down)
        return;
    // A key the table has no code for still types its text.
    for (char32_t c : text) {
        // A typed character is the byte the program reads: its 1251 byte.
        const int b = UnicodeToCp1251(c);
        // Checked for each character, since handling the key or an earlier character may have
        // destroyed the window. Characters without a 1251 byte are skipped.
        if (b < 0 || !Record(hwnd))
            continue;
        MSG msg{hwnd, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(b), lParam, MessageTime(), {0, 0}};
        DeliverMessage(msg);
    }
}

HWND FocusWindow() { return Record(g_focus) ? g_focus : nullptr; }

void SetFocusWindow(HWND hwnd)
{
    const HWND old = FocusWindow();
    if (hwnd == old)
        return;
    if (hwnd) {
        WindowRecord* rec = Record(hwnd);
        // A refused request leaves the focus where it was; a null handle skips these checks and
        // clears it.
        if (!rec || !rec->Visible() || !IsEnabledChain(rec))
            return;
    }
    // Set before any message goes out, so a handler that asks for the focus sees the new window.
    g_focus = hwnd;
    if (old)
        CallWindow(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus or destroyed this window; then WM_SETFOCUS
    // is not sent.
    if (hwnd && g_focus == hwnd && Record(hwnd)) {
        CallWindow(hwnd, WM_SETFOCUS, WPARAM(old), 0);
        NotifyAccessibility(AccessChange::Focused, hwnd);
        if (QWidget* surface = SurfaceWidget(RootOf(Record(hwnd))))
            if (QWidget* w = TopWidget(RootOf(Record(hwnd))); w && w->isVisible())
                surface->setFocus(Qt::OtherFocusReason);
    }
}

HWND CaptureWindow() { return Record(g_capture) ? g_capture : nullptr; }

void SetCaptureWindow(HWND hwnd) { g_capture = hwnd; }

void ForgetInputOf(WindowRecord* rec)
{
    if (WindowRecord* f = Record(g_focus); f && Contains(rec, f)) {
        const HWND old = g_focus;
        // Cleared before the message, so the handler finds no focus rather than the window losing
        // it.
        g_focus = nullptr;
        CallWindow(old, WM_KILLFOCUS, 0, 0);
    }
    if (WindowRecord* c = Record(g_capture); c && Contains(rec, c))
        g_capture = nullptr;
}

}  // namespace platform_internal

short GetKeyState(int virtKey)
{
    using namespace platform_internal;
    bool down = false;
    switch (virtKey) {
    case VK_SHIFT: down = g_modifiers & MK_SHIFT; break;
    case VK_CONTROL: down = g_modifiers & MK_CONTROL; break;
    case VK_MENU: down = g_modifiers & kAltModifier; break;
    case 0x01: down = g_buttons & MK_LBUTTON; break;
    case 0x02: down = g_buttons & MK_RBUTTON; break;
    default: break;
    }
    // The high bit makes the result negative while the key is down; the low toggle bit is never
    // set.
    return down ? short(0x8000) : short(0);
}
