// The application object and the entry point of the framework.
#pragma once

#include "platform/public/CString.h"
#include "platform/public/MessageMap.h"
#include "platform/public/Resources.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    void SetRegistryKey(LPCTSTR registryKey);
    HICON LoadIcon(UINT id) const;
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    CString m_pszAppName;
    CString m_pszRegistryKey;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK);

// The framework's entry point: starts the toolkit (it takes no options
// from the command line), runs the application's InitInstance and ends.
int AfxWinMain(int argc, char** argv, const ResourceTable& resources);
