// The application object runs the main dialog modally and returns once
// the dialog is closed; the test closes it from a timer of its own window
// with a real Alt+F4.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/CByteGridApp.h"
#include "mainwnd/CByteGridDlg.h"
#include "platform/public/CFileException.h"
#include "platform/testing/PlatformTesting.h"
#include "res/VarnelResources.h"

namespace {

// A hidden top-level window whose timer looks at the main window from
// inside its modal loop and then closes it.
class Observer : public CWnd {
public:
    bool m_sawMainDialog = false;
    bool m_mainVisible = false;
    CString m_caption;
    bool m_closeIgnored = false;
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
        if (m_sawMainDialog) {
            // Alt+F4 did not close it: end the run, so the test fails
            // instead of hanging.
            KillTimer(1);
            m_closeIgnored = true;
            dlg->EndDialog(IDABORT);
            return 0;
        }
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

// Opens a file in the main window through its Open command, takes the
// descriptor away behind the file object's back, so that its close will
// fail, and closes the window with Alt+F4.
class FailingCloseObserver : public CWnd {
public:
    std::string m_path;
    bool m_opened = false;
    bool m_closeSent = false;
    bool m_closeIgnored = false;
    int m_ticks = 0;

protected:
    LRESULT OnTimerMessage(WPARAM, LPARAM)
    {
        auto* dlg = dynamic_cast<CByteGridDlg*>(AfxGetMainWnd());
        if (dlg == nullptr || dlg->m_hWnd == nullptr || !dlg->IsWindowVisible()) {
            if (++m_ticks > 500)
                KillTimer(1);
            return 0;
        }
        if (m_closeSent) {
            // Alt+F4 did not close it: end the run instead of hanging.
            KillTimer(1);
            m_closeIgnored = true;
            dlg->EndDialog(IDABORT);
            return 0;
        }
        m_closeSent = true;
        dlg->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
        m_opened = dlg->m_isOpen == 1;
        if (m_opened)
            ::close(dlg->m_file.m_hFile);
        platform_testing::Key(dlg, VK_F4, "", platform_testing::ALT_MODIFIER);
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FailingCloseObserver, CWnd)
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
    EXPECT_FALSE(observer.m_closeIgnored) << "Alt+F4 did not close the main window";
    EXPECT_TRUE(observer.m_mainVisible);
    EXPECT_EQ(observer.m_caption, "Varnel");
    EXPECT_EQ(g_app.m_pszRegistryKey, "Local AppWizard-Generated Applications");
    // The dialog object is gone, and so is the pointer to it.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    observer.DestroyWindow();
}

// The failing close at the end of the run leaves InitInstance as an
// exception, which the framework reports; the report must not find a
// main-window pointer to the dialog object that is already gone.
TEST(ProgramLife, AFailingCloseAtTheEndLeavesNoPointerToTheGoneDialog)
{
    platform_testing::EnsureApplication();
    AfxSetResourceTable(&VarnelResources());

    char path[] = "/tmp/varnel-life-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "0123456789", 10), 10);
    ::close(fd);
    platform_testing::SetFileDialogHook([&path](CString& chosen) {
        chosen = path;
        return IDOK;
    });

    FailingCloseObserver observer;
    ASSERT_TRUE(observer.CreateEx(0, nullptr, "observer", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    observer.SetTimer(1, 10);

    EXPECT_THROW(g_app.InitInstance(), CFileException);
    EXPECT_TRUE(observer.m_opened);
    EXPECT_FALSE(observer.m_closeIgnored) << "Alt+F4 did not close the main window";
    EXPECT_EQ(AfxGetMainWnd(), nullptr);

    platform_testing::SetFileDialogHook(nullptr);
    observer.DestroyWindow();
    ::unlink(path);
}

}  // namespace
