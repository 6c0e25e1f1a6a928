#include "app/CByteGridApp.h"

#include "mainwnd/CByteGridDlg.h"

CByteGridApp g_app;

// No application name: the framework takes the executable's file name.
CByteGridApp::CByteGridApp() = default;

CByteGridApp::~CByteGridApp() = default;

BEGIN_MESSAGE_MAP(CByteGridApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CByteGridApp::InitInstance()
{
    CWinApp::InitInstance();
    // Names where settings would be kept; the program keeps none.
    SetRegistryKey("Local AppWizard-Generated Applications");

    // The dialog object ends with this scope; leave no pointer to it
    // behind for the framework's shut-down, nor for the report of a
    // failure that ends the modal run (a failing close of the file).
    struct MainWindowReset {
        CWnd*& pointer;
        ~MainWindowReset() { pointer = nullptr; }
    };
    CByteGridDlg dialog;
    MainWindowReset reset{m_pMainWnd};
    m_pMainWnd = &dialog;
    dialog.DoModal();
    return FALSE;
}
