// The single-line edit control of the layer, as the Win32 edit: EN_CHANGE
// on every change of its text (also one set by the program), EM_SETSEL,
// EM_SCROLLCARET, EM_LIMITTEXT, WM_SETFONT, ES_CENTER, caret, mouse and
// Shift selection, Backspace, Delete and the clipboard. The clipboard keys
// (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Insert, Shift+Delete, Shift+Insert) send the
// edit WM_COPY, WM_CUT and WM_PASTE, which a derived control may handle.
#pragma once

#include "platform/public/CWnd.h"

class CEdit : public CWnd {
public:
    CEdit() = default;
    // The window's own Create stays callable, as it is on a CEdit in MFC.
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void LimitText(int maxChars);
    UINT GetLimitText() const;

    DECLARE_DYNAMIC(CEdit)
};
