// Making a dialog window from its template: the top-level window with its
// caption, menu and font, its controls, WM_INITDIALOG and the centring.
#include <cstring>

#include "platform/public/CDialog.h"
#include "platform/public/CFont.h"
#include "platform/public/CWinApp.h"
#include "platform/public/Resources.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/window/Window.h"

using namespace platform_internal;

namespace {

// As MulDiv: the product divided, rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits, so two large ints cannot overflow before the division.
    const long long p = static_cast<long long>(a) * b;
    // Division truncates toward zero, so half the divisor is added with the product's sign: 7 * 6
    // / 4 gives (42 + 2) / 4 = 11, and -7 gives -11. The divisor must be positive.
    return int(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

// Looks at direct children only, in list order; null when none is a visible, enabled tab stop.
HWND FirstTabStop(WindowRecord* dialog)
{
    for (WindowRecord* c : dialog->children)
        if ((c->style & WS_TABSTOP) && c->Visible() && c->Enabled())
            return c->handle;
    return nullptr;
}

}  // namespace

int platform_internal::DialogUnitsToPixelsX(int du) { return MulDiv(du, 6, 4); }

int platform_internal::DialogUnitsToPixelsY(int du) { return MulDiv(du, 13, 8); }

BOOL CDialog::CreateFromTemplate()
{
    const DialogTemplate* t = AfxFindDialogTemplate(m_templateId);
    if (!t || Record(m_hWnd))
        return FALSE;
    // Reset before any message is sent, so what a WM_INITDIALOG handler sets is not overwritten.
    m_endRequested = false;
    m_modalResult = -1;

    HWND owner = nullptr;
    if (m_pParentWnd && Record(m_pParentWnd->m_hWnd))
        owner = m_pParentWnd->m_hWnd;
    else if (CWnd* main = MainWindow(); main && main != this && Record(main->m_hWnd))
        owner = main->m_hWnd;
    // A child window given as parent is replaced by its top-level window, which also fixes the
    // origin used below.
    if (owner)
        owner = RootOf(Record(owner))->handle;

    // The template's position is in the owner's client coordinates.
    POINT origin{0, 0};
    if (owner)
        origin = ClientOriginOnScreen(Record(owner));
    const int x = origin.x + DialogUnitsToPixelsX(t->x);
    const int y = origin.y + DialogUnitsToPixelsY(t->y);
    const RECT rect{x, y, x + DialogUnitsToPixelsX(t->cx), y + DialogUnitsToPixelsY(t->cy)};
    HMENU menu = t->menuId ? LoadMenuFromTemplate(t->menuId) : nullptr;
    // Created without WS_VISIBLE, so the controls and WM_INITDIALOG come before showing.
    const DWORD style = t->style & ~(WS_VISIBLE | WS_CHILD);
    const HWND hwnd = CreateWindowRecord(this, t->exStyle, kDialogClass, t->caption, style, rect, owner, 0, menu);
    // Without a window the menu is still this function's to destroy.
    if (!hwnd) {
        if (menu)
            DestroyMenuTree(menu);
        return FALSE;
    }
    WindowRecord* rec = Record(hwnd);
    // The template's size is the client area; the menu bar comes on top.
    if (const int mh = MenuBarHeight(rec)) {
        rec->rect.bottom += mh;
        SyncTopGeometry(rec);
    }
    if ((t->style & DS_SETFONT) && t->faceName) {
        LOGFONT lf{};
        // A negative height asks for character height, without internal leading: 8 points give 768
        // / 72, rounded to 11, so -11.
        lf.lfHeight = -MulDiv(t->pointSize, 96, 72);
        lf.lfCharSet = DEFAULT_CHARSET;
        std::strncpy(lf.lfFaceName, t->faceName, LF_FACESIZE - 1);
        auto* font = new CFont;
        font->CreateFontIndirect(&lf);
        // Set before the controls are made, since the loop below passes this font to each.
        rec->ownedFont = font;
        rec->font = font->m_hObject;
    }

    for (const DialogControlTemplate& c : t->controls) {
        const int cx = DialogUnitsToPixelsX(c.x);
        const int cy = DialogUnitsToPixelsY(c.y);
        const RECT r{cx, cy, cx + DialogUnitsToPixelsX(c.cx), cy + DialogUnitsToPixelsY(c.cy)};
        auto* control = new CWnd;
        if (!control->CreateEx(c.exStyle, c.className, c.text, c.style | WS_CHILD, r, this, c.id)) {
            delete control;
            DestroyHandle(hwnd);
            return FALSE;
        }
        // From here the control's record holds the CWnd; until then a failure deletes it directly.
        Record(control->m_hWnd)->ownedWnd = control;
        if (HFONT font = Record(hwnd)->font)
            control->SendMessage(WM_SETFONT, WPARAM(font), FALSE);
    }

    const RECT before = Record(hwnd)->rect;
    const HWND first = FirstTabStop(Record(hwnd));
    const LRESULT setFocus = SendMessage(WM_INITDIALOG, WPARAM(first), 0);
    // The handler may have destroyed the window, so the old record pointer is not reused.
    rec = Record(hwnd);
    if (!rec)
        return FALSE;
    // A nonzero answer leaves the focus to us; zero means the handler has placed it.
    if (setFocus && Record(first))
        SetFocusWindow(first);
    // Centred when the template stands at 0, 0 and initialisation did not
    // move the window.
    const bool unmoved = rec->rect.left == before.left && rec->rect.top == before.top;
    // DS_CENTER centres even a window the handler moved.
    if ((t->style & DS_CENTER) || (t->x == 0 && t->y == 0 && unmoved))
        CenterWindow();
    return Record(hwnd) != nullptr;
}
