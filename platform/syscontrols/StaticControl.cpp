// The STATIC class: its text left-aligned and word-wrapped in its font, on
// the dialog face colour; grey text while disabled.
#include "platform/public/CDC.h"
#include "platform/public/CFont.h"
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// Serves each message from the window's record, which it looks up again after any call that may
// have ended the window. A change of text or of the enabled state only invalidates, and the
// drawing itself happens in WM_PAINT from the record's current text, font and state.
LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return 0;
    switch (message) {
    case WM_PAINT: {
        CDC dc;
        if (BeginWindowPaint(rec, dc)) {
            // The window may be gone once painting has begun; the paint is still ended then,
            // because dc is already open.
            if (!(rec = Record(hwnd))) {
                EndPaint(dc);
                return 0;
            }
            RECT client = ClientRectOf(rec);
            dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(rec->Enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            if (CFont* font = CFont::FromHandle(rec->font))
                dc.SelectObject(font);
            // DT_NOPREFIX draws an ampersand as itself instead of underlining the character after
            // it.
            dc.DrawText(rec->text, &client, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
            EndPaint(dc);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // painted whole in WM_PAINT
    case WM_SETTEXT: {
        const LRESULT r = DefaultWindowProc(hwnd, message, wParam, lParam);
        if ((rec = Record(hwnd)))
            InvalidateWindow(rec, nullptr, false);
        return r;
    }
    case WM_ENABLE:
        InvalidateWindow(rec, nullptr, false);
        return 0;
    default:
        return DefaultWindowProc(hwnd, message, wParam, lParam);
    }
}

struct StaticClassRegistrar {
    StaticClassRegistrar() { RegisterWindowClass(WC_STATIC, &StaticWindowProc); }
};
// Its constructor registers the class during static initialization.
const StaticClassRegistrar s_staticClass;

}  // namespace

}  // namespace platform_internal
