// The dialog class, whose windows the dialogs made from templates are.
#include "platform/public/CDC.h"
#include "platform/public/CWnd.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/window/Window.h"

namespace platform_internal {

const char* const kDialogClass = "#32770";

namespace {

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

struct DialogClassRegistrar {
    DialogClassRegistrar() { RegisterWindowClass(kDialogClass, &DialogWindowProc, kClassDialog); }
};
const DialogClassRegistrar s_dialogClass;

}  // namespace

}  // namespace platform_internal
