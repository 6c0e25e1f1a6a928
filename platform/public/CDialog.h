// Dialogs built from a dialog template of the resource table. Template
// positions are dialog units of the fixed base units 6 x 13 (8 point
// "MS Shell Dlg" at 96 DPI), so 6, 6 units are pixels 9, 10.
#pragma once

#include <cstdint>

#include "platform/public/CWnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;  // TRUE: controls to members
    CWnd* m_pDlgWnd;
};

void DDX_Text(CDataExchange* dx, int controlId, CString& value);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the window from the template, runs OnInitDialog, centres it
    // when the template stands at 0, 0 and initialisation did not move it,
    // shows it and runs a modal loop until EndDialog; then destroys the
    // window through the virtual DestroyWindow. Returns the EndDialog
    // result, or -1 when the window could not be created.
    virtual std::intptr_t DoModal();
    // Modeless creation, for tools and tests: as DoModal without the loop.
    BOOL CreateModeless();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    // The dialog manager's keys: Enter gives IDOK, Escape IDCANCEL, Tab
    // and Shift+Tab move the focus between WS_TABSTOP controls.
    BOOL PreTranslateMessage(MSG* msg) override;

    UINT GetTemplateId() const { return m_templateId; }
    CWnd* m_pParentWnd;

protected:
    BOOL OnCmdMsg(UINT id, UINT code) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNAMIC(CDialog)

private:
    BOOL CreateFromTemplate();
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT HandleNcDestroy(WPARAM wParam, LPARAM lParam);
    UINT m_templateId;
    bool m_endRequested = false;
    int m_modalResult = -1;
    void* m_loop = nullptr;  // the toolkit's event loop of DoModal
};
