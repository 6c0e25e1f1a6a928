#include "platform/public/CDialog.h"

#include <QEventLoop>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/public/CWinApp.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/window/Window.h"

using namespace platform_internal;

namespace {

// The dialogs whose modal loops run, the innermost last, and those of them
// whose end has been asked for.
std::vector<HWND> g_modalDialogs;
std::vector<HWND> g_endingDialogs;

void Erase(std::vector<HWND>& handles, HWND h)
{
    if (auto it = std::find(handles.begin(), handles.end(), h); it != handles.end())
        handles.erase(it);
}

}  // namespace

std::vector<HWND> platform_internal::ModalDialogWindows() { return g_modalDialogs; }

bool platform_internal::IsEndingDialogWindow(const QWindow* window)
{
    for (HWND h : g_endingDialogs)
        if (QWidget* top = TopWidget(Record(h)); top && top->windowHandle() == window)
            return true;
    return false;
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

// The dialog class's own answers: IDOK and IDCANCEL reach OnOK and OnCancel
// when a derived map has no entry for them.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_MESSAGE(WM_NCDESTROY, HandleNcDestroy)
END_MESSAGE_MAP()

void DDX_Text(CDataExchange* dx, int controlId, CString& value)
{
    CWnd* control = dx && dx->m_pDlgWnd ? dx->m_pDlgWnd->GetDlgItem(controlId) : nullptr;
    if (!control)
        return;
    if (dx->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId) {}

CDialog::~CDialog() = default;

std::intptr_t CDialog::DoModal()
{
    const HWND focusBefore = FocusWindow();
    if (!CreateFromTemplate())
        return -1;
    const HWND owner = Record(m_hWnd)->owner;
    std::optional<ModalOwner> modal;
    modal.emplace(owner, focusBefore);
    if (owner)
        SetTopModal(Record(m_hWnd), true);
    if (!m_endRequested && Record(m_hWnd))
        ShowWindow(SW_SHOW);
    if (!m_endRequested && Record(m_hWnd)) {
        QEventLoop loop;
        m_loop = &loop;
        // The handle as it was: the window may be gone when the loop ends.
        const HWND self = m_hWnd;
        g_modalDialogs.push_back(self);
        loop.exec(QEventLoop::DialogExec);
        Erase(g_modalDialogs, self);
        Erase(g_endingDialogs, self);
        m_loop = nullptr;
    }
    if (Record(m_hWnd))
        ShowWindow(SW_HIDE);
    modal.reset();
    // The program's override closes what it must before the window goes.
    if (Record(m_hWnd))
        DestroyWindow();
    return m_modalResult;
}

BOOL CDialog::CreateModeless()
{
    if (!CreateFromTemplate())
        return FALSE;
    if (!m_endRequested)
        ShowWindow(SW_SHOW);
    return Record(m_hWnd) != nullptr;
}

void CDialog::EndDialog(int result)
{
    m_modalResult = result;
    m_endRequested = true;
    if (m_loop) {
        static_cast<QEventLoop*>(m_loop)->exit(0);
        g_endingDialogs.push_back(m_hWnd);
    }
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

LRESULT CDialog::HandleNcDestroy(WPARAM, LPARAM)
{
    // A dialog destroyed while its modal loop runs ends that loop.
    if (m_loop)
        static_cast<QEventLoop*>(m_loop)->exit(0);
    return Default();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    WindowRecord* self = Record(m_hWnd);
    WindowRecord* target = Record(msg->hwnd);
    if (!self || !target || RootOf(target) != self)
        return FALSE;
    switch (msg->wParam) {
    case VK_RETURN:
        SendMessage(WM_COMMAND, IDOK, 0);
        return TRUE;
    case VK_ESCAPE:
        SendMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    case VK_TAB: {
        // The next (Shift: previous) visible, enabled tab stop, wrapping.
        std::vector<HWND> stops;
        for (WindowRecord* c : self->children)
            if ((c->style & WS_TABSTOP) && c->Visible() && c->Enabled())
                stops.push_back(c->handle);
        if (stops.empty())
            return TRUE;
        const bool back = GetKeyState(VK_SHIFT) < 0;
        const HWND focus = FocusWindow();
        int at = -1;
        for (std::size_t i = 0; i < stops.size(); ++i)
            if (stops[i] == focus)
                at = int(i);
        const int n = int(stops.size());
        const int next = at < 0 ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n;
        SetFocusWindow(stops[std::size_t(next)]);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CDialog::OnCmdMsg(UINT id, UINT code)
{
    if (CWnd::OnCmdMsg(id, code))
        return TRUE;
    // What the dialog does not handle goes to the application object.
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(id, code) : FALSE;
}
