// Key routing: every key-down of the dialog and of its cells comes here
// before it is dispatched.
#include "mainwnd/CByteGridDlg.h"
#include "view/CScopeGuard.h"

BOOL CByteGridDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        BOOL refreshDue = FALSE;
        const ULONGLONG offsetBefore = m_viewOffset;
        const BOOL navigationKey = HandleNavKey(msg->wParam, msg->lParam, &refreshDue);
        if (refreshDue) {
            // A move whose page cannot be read does not happen: the screen
            // still shows the old page, so the offset must stay the one
            // that typed bytes go to.
            const CScopeGuard stayPut(GUARD_ON_THROW, [&] { m_viewOffset = offsetBefore; });
            RefreshView();
        }
        // The dialog manager never sees a key-down: a navigation key ends
        // here, any other goes on to the focused window only.
        return navigationKey;
    }
    return CDialog::PreTranslateMessage(msg);
}
