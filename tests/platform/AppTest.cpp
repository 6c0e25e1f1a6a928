// The application object and the framework's entry point.
#include <gtest/gtest.h>

#include "TestResources.h"
#include "platform/public/CDialog.h"
#include "platform/public/CWinApp.h"
#include "platform/testing/PlatformTesting.h"

namespace {

// Runs a whole application through AfxWinMain. InitInstance opens a modal dialog, whose
// initialisation posts a message to the dialog itself; the handler of that message notes the main
// window, shows a message box and ends the dialog. The application object outlives the dialog, so
// it keeps what the dialog saw, and the test checks it after the entry point has returned.
constexpr UINT WM_TEST_END = WM_USER + 30;

class EndingDialog : public CDialog {
public:
    EndingDialog() : CDialog(IDD_TEST_MAIN) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Posted, not sent, so that OnEnd runs from the modal loop and not inside the
        // initialisation.
        PostMessage(WM_TEST_END);
        return TRUE;
    }
    LRESULT OnEnd(WPARAM, LPARAM)
    {
        m_sawMainWindow = AfxGetMainWnd() == this;
        // A box of the application, shown from inside the modal loop.
        AfxMessageBox("hello");
        EndDialog(IDCANCEL);
        return 0;
    }
    bool m_sawMainWindow = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EndingDialog, CDialog)
    ON_MESSAGE(WM_TEST_END, OnEnd)
END_MESSAGE_MAP()

class ShellApp : public CWinApp {
public:
    std::vector<std::string> m_steps;
    std::intptr_t m_result = 0;
    bool m_sawMainWindow = false;
    BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        m_steps.push_back("init");
        SetRegistryKey("Local AppWizard-Generated Applications");
        EndingDialog dlg;
        // Set before DoModal because OnEnd compares AfxGetMainWnd() with the dialog, and cleared
        // afterwards because the dialog is a local that dies on return.
        m_pMainWnd = &dlg;
        m_result = dlg.DoModal();
        m_sawMainWindow = dlg.m_sawMainWindow;
        m_pMainWnd = nullptr;
        // FALSE leads straight on to ExitInstance, whose 3 becomes the result of AfxWinMain.
        return FALSE;
    }
    int ExitInstance() override
    {
        m_steps.push_back("exit");
        return 3;
    }
};

TEST(AppTest, EntryPointRunsInitInstanceThenExitInstance)
{
    ShellApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    int boxes = 0;
    platform_testing::SetMessageBoxHook([&](const CString&, const CString&, UINT) { return ++boxes, IDOK; });
    char name[] = "/usr/bin/varnel";
    char option[] = "--ignored";
    char* argv[] = {name, option, nullptr};
    EXPECT_EQ(AfxWinMain(2, argv, TestResources()), 3);
    platform_testing::SetMessageBoxHook(nullptr);
    EXPECT_EQ(app.m_steps, (std::vector<std::string>{"init", "exit"}));
    EXPECT_EQ(app.m_result, IDCANCEL);
    EXPECT_TRUE(app.m_sawMainWindow);
    EXPECT_EQ(boxes, 1);
    // The name is the last part of argv[0]: "/usr/bin/varnel" gives "varnel".
    EXPECT_EQ(app.m_pszAppName, "varnel");
    EXPECT_EQ(app.m_pszRegistryKey, "Local AppWizard-Generated Applications");
    EXPECT_EQ(AfxGetResourceTable(), &TestResources());
}

TEST(AppTest, OnlyTheLiveApplicationIsFound)
{
    {
        ShellApp app;
        EXPECT_EQ(AfxGetApp(), &app);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

}  // namespace
