// The application object runs the main dialog modally and returns once
// the dialog is closed; the test closes it from a timer of its own window
// with a real Alt+F4.
#include <gtest/gtest.h>

#include <string>

#include "app/CByteGridApp.h"
#include "mainwnd/CByteGridDlg.h"
#include "platform/PlatformTesting.h"
#include "res/VarnelResources.h"

namespace {

// A hidden top-level window whose timer looks at the main window from
// inside its modal loop and then closes it.
class Observer : public CWnd {
public:
    bool m_sawMainDialog = false;
    bool m_mainVisible = false;
    CString m_caption;
    int m_ticks = 0;

protected:
    LRESULT OnTimerMessage(WPARAM, LPARAM)
    {
        ++m_ticks;
        CWnd* main = AfxGetMainWnd();
        auto* dlg = dynamic_cast<CByteGridDlg*>(main);
        if (dlg == nullptr || dlg->m_hWnd == nullptr || !dlg->IsWindowVisible()) {
            if (m_ticks > 500)  // never let a broken start hang the test
                KillTimer(1);
            return 0;
        }
        KillTimer(1);
        m_sawMainDialog = true;
        m_mainVisible = dlg->IsWindowVisible();
        dlg->GetWindowText(m_caption);
        platform_testing::Key(dlg, VK_F4, "", platform_testing::ALT_MODIFIER);
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Observer, CWnd)
    ON_MESSAGE(WM_TIMER, OnTimerMessage)
END_MESSAGE_MAP()

TEST(ProgramLife, InitInstanceRunsTheMainDialogUntilItClosesAndReturnsFalse)
{
    platform_testing::EnsureApplication();
    AfxSetResourceTable(&VarnelResources());
    ASSERT_EQ(AfxGetApp(), &g_app);

    Observer observer;
    ASSERT_TRUE(observer.CreateEx(0, nullptr, "observer", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    observer.SetTimer(1, 10);

    EXPECT_EQ(g_app.InitInstance(), FALSE);
    EXPECT_TRUE(observer.m_sawMainDialog);
    EXPECT_TRUE(observer.m_mainVisible);
    EXPECT_EQ(observer.m_caption, "Varnel");
    EXPECT_EQ(g_app.m_pszRegistryKey, "Local AppWizard-Generated Applications");
    // The dialog object is gone, and so is the pointer to it.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    observer.DestroyWindow();
}

}  // namespace
