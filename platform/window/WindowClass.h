// Window classes and the default procedure a class procedure passes on to.
// The window system owns the window records; a class (the generic child,
// STATIC, EDIT, the dialog class) supplies the default procedure that
// CWnd::DefWindowProc reaches.
#pragma once

#include "platform/public/WinTypes.h"

namespace platform_internal {

using ClassProc = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What a class asks of the window system. A class that wants double
// clicks gets WM_LBUTTONDBLCLK for the second press of one; others get a
// second WM_LBUTTONDOWN. The dialog class's windows are the dialogs.
enum : unsigned { kClassDoubleClicks = 1, kClassDialog = 2 };
// Registers (or replaces) the default procedure of a window class by name.
// Safe to call during static initialisation: the folder that holds the
// procedure registers it so.
void RegisterWindowClass(const char* className, ClassProc proc, unsigned flags = 0);
bool ClassWantsDoubleClicks(ClassProc proc);
bool IsDialogClass(ClassProc proc);

// The generic default procedure: keeps the window text (WM_SETTEXT,
// WM_GETTEXT, WM_GETTEXTLENGTH), the font (WM_SETFONT, WM_GETFONT) and
// the icons (WM_SETICON), begins and ends a paint on WM_PAINT (so the
// erase comes, and the update is validated), erases nothing on
// WM_ERASEBKGND (returns 0), turns F10 into the menu mode and Alt+F4 into
// SC_CLOSE, closes the window on SC_CLOSE and WM_CLOSE, and answers
// everything else with 0. Class procedures pass on to it what they do not
// handle themselves.
LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform_internal
