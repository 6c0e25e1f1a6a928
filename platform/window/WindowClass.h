// Layer-internal: window classes and what a class procedure may use.
// The window system owns the window records; a class (the generic child,
// STATIC, EDIT, the dialog class) supplies the default procedure that
// CWnd::DefWindowProc reaches.
#pragma once

#include "platform/public/WinTypes.h"

namespace platform_internal {

using ClassProc = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers (or replaces) the default procedure of a window class by name.
// Safe to call during static initialisation.
// A class that wants double clicks gets WM_LBUTTONDBLCLK for the second
// press of one; others get a second WM_LBUTTONDOWN.
void RegisterWindowClass(const char* className, ClassProc proc, bool doubleClicks = false);
bool ClassWantsDoubleClicks(ClassProc proc);

// The generic default procedure: keeps the window text (WM_SETTEXT,
// WM_GETTEXT, WM_GETTEXTLENGTH), the font (WM_SETFONT, WM_GETFONT),
// begins and ends a paint on WM_PAINT (so the erase comes, and the update
// is validated), erases nothing on WM_ERASEBKGND (returns 0), and
// answers everything else with 0. Class procedures pass on to it what
// they do not handle themselves.
LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform_internal
