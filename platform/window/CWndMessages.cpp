// CWnd: sending and posting messages, and the message map's dispatch.
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

using namespace platform_internal;

// Takes messages for a CWnd through its message map and falls back to the window's procedure.
// WindowProc offers a message to OnWndMsg, which runs the thunk of the matching map entry; when
// nothing takes it, DefWindowProc calls the procedure in the window's record, or the general
// default if there is none. The plain handlers at the end go the same way through Default, which
// finds the message being handled and passes it on.
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindow(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Checked at posting time only: the window may be gone when the queue is drained, so
    // DeliverMessage looks it up again.
    if (!Record(m_hWnd))
        return FALSE;
    PostToQueue(MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}});
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Record(m_hWnd);
    if (!rec)
        return 0;
    return rec->proc ? rec->proc(m_hWnd, message, wParam, lParam) : DefaultWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    MSG msg;
    // Takes the innermost message of this window with its original parameters, so arguments a
    // handler has changed do not reach the default.
    if (!CurrentMessage(m_hWnd, &msg))
        return 0;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Commands are not looked up as plain messages. An unhandled one returns FALSE and so still
    // reaches DefWindowProc.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
    if (!entry)
        return FALSE;
    *result = entry->thunk(this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Controls all share identifier 0: a notification goes back to the
    // control by its handle, never by identifier.
    if (HWND control = reinterpret_cast<HWND>(lParam)) {
        LRESULT result = 0;
        CWnd* child = FromHandle(control);
        if (child && child->OnChildNotify(WM_COMMAND, wParam, lParam, &result))
            return TRUE;
        // The control's handler may have destroyed this window; TRUE ends the routing before the
        // map is searched on its behalf.
        if (!Record(m_hWnd))
            return TRUE;
    }
    return OnCmdMsg(id, code);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_COMMAND)
        return FALSE;
    // The offset keeps a control's own notifications apart from commands sent to it as a parent.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
    if (!entry)
        return FALSE;
    *result = entry->thunk(this, wParam, lParam);
    return TRUE;
}

void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnClose() { Default(); }
