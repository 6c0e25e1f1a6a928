// The STATIC class: its text left-aligned and word-wrapped in its font, on
// the dialog face colour; grey text while disabled.
#include "platform/public/CDC.h"
#include "platform/public/CFont.h"
#include "platform/public/CWnd.h"
#include "platform/window/Layer.h"

namespace platform_internal {

LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return 0;
    switch (message) {
    case WM_PAINT: {
        CDC dc;
        if (BeginWindowPaint(rec, dc)) {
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

// The dialog class: the face colour as background; closing is Cancel.
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return 0;
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client = ClientRectOf(rec);
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam)))
            dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
        return 1;
    }
    case WM_CLOSE:
        CallWindow(hwnd, WM_COMMAND, IDCANCEL, 0);
        return 0;
    default:
        return DefaultWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform_internal
