// The application: runs the main dialog modally and ends when it closes.
#pragma once

#include "platform/public/CWinApp.h"

class CByteGridApp : public CWinApp {
public:
    CByteGridApp();
    ~CByteGridApp() override;

    // Runs the whole program inside the main dialog's modal loop; FALSE,
    // so that the framework ends the program afterwards.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

// The one application object; the framework finds it, no code names it.
extern CByteGridApp g_app;
