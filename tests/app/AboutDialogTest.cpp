// The About dialog run modally over the main window, looked at from inside
// its own modal loop and closed with real keys.
#include <gtest/gtest.h>

#include "app/CDialogAbout.h"
#include "mainwnd/CByteGridDlg.h"
#include "platform/public/CWinApp.h"
#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"
#include "res/VarnelResources.h"

namespace {

constexpr const char* ABOUT_TEXT =
    "Varnel.\n\nВнимание! Изменения делает сразу в открытом файле! Операция Undo в данной версии "
    "невозможна.";
// Both numbers lie above WM_USER, the range left for a window's own messages, and they differ so
// that the message map can tell the probe from the forced ending.
constexpr UINT WM_PROBE = WM_USER + 100;
constexpr UINT WM_GIVE_UP = WM_USER + 101;
// Neither IDOK nor IDCANCEL has this value, so a run ended by OnGiveUp cannot pass the check of
// DoModal's result.
constexpr int KEY_IGNORED = -2;

// Once its modal loop runs, it notes what it shows and where, then closes
// itself with the given key.
class ProbedAbout : public CDialogAbout {
public:
    explicit ProbedAbout(UINT closingKey) : m_closingKey(closingKey) {}

    UINT m_closingKey;
    CString m_shownText;
    CRect m_window;
    bool m_visible = false;
    bool m_probed = false;

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CDialogAbout::OnInitDialog();
        // Posted, not sent: the message waits in the queue until OnInitDialog has returned and the
        // modal loop takes it. A direct call here would look at the dialog before its start-up is
        // finished.
        PostMessage(WM_PROBE);
        return result;
    }

    LRESULT OnProbe(WPARAM, LPARAM)
    {
        m_probed = true;
        if (CWnd* text = GetDlgItem(IDC_ABOUT_TEXT))
            text->GetWindowText(m_shownText);
        // Text, rectangle and visibility are copied into members before the key goes out, because
        // the key is meant to end the dialog and the test reads them only after DoModal has
        // returned.
        GetWindowRect(&m_window);
        m_visible = IsWindowVisible();
        platform_testing::Key(this, m_closingKey);
        // Still here after the key: end the loop, so the test fails
        // instead of hanging.
        if (m_hWnd != nullptr)
            PostMessage(WM_GIVE_UP);
        return 0;
    }

    LRESULT OnGiveUp(WPARAM, LPARAM)
    {
        EndDialog(KEY_IGNORED);
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbedAbout, CDialogAbout)
    ON_MESSAGE(WM_PROBE, OnProbe)
    ON_MESSAGE(WM_GIVE_UP, OnGiveUp)
END_MESSAGE_MAP()

class AboutDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform_testing::EnsureApplication();
        AfxSetResourceTable(&VarnelResources());
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_main.CreateModeless());
        // The tests give the dialog no parent, and the application's main window is what MFC then
        // falls back on as the owner.
        AfxGetApp()->m_pMainWnd = &m_main;
        platform_testing::ProcessEvents();
    }
    void TearDown() override
    {
        // Cleared before the window goes, since m_main belongs to the fixture and the application
        // object outlives it.
        AfxGetApp()->m_pMainWnd = nullptr;
        m_main.DestroyWindow();
    }
    CByteGridDlg m_main;
};

TEST_F(AboutDialogTest, CarriesItsClassNameAndTheText)
{
    CDialogAbout about;
    EXPECT_STREQ(about.GetRuntimeClass()->m_lpszClassName, "CDialogAbout");
    EXPECT_TRUE(about.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_EQ(about.m_aboutText, ABOUT_TEXT);
    EXPECT_EQ(about.GetTemplateId(), IDD_ABOUT);
}

TEST_F(AboutDialogTest, ShowsTheTextCentredOverTheMainWindowEveryTime)
{
    CRect mainBefore;
    m_main.GetWindowRect(&mainBefore);
    for (int round = 0; round < 3; ++round) {
        // Rounds 0 and 2 close with Escape and expect IDCANCEL, round 1 closes with Enter and
        // expects IDOK. A new object each time shows that nothing from the previous run is needed.
        ProbedAbout about(round % 2 == 0 ? VK_ESCAPE : VK_RETURN);
        const auto result = about.DoModal();
        // Without the probe the recorded fields still hold their initial values, so the test stops
        // here.
        ASSERT_TRUE(about.m_probed) << round;
        EXPECT_EQ(result, round % 2 == 0 ? IDCANCEL : IDOK) << round;
        EXPECT_EQ(about.m_shownText, ABOUT_TEXT) << round;
        EXPECT_TRUE(about.m_visible);
        CRect mainRect;
        m_main.GetWindowRect(&mainRect);
        // Dividing by 2.0 keeps half pixels, and the tolerance of one allows for whole-pixel
        // placement: a main window from 0 to 101 has its centre at 50.5, while a dialog 40 wide
        // placed at 30 has it at 50.
        EXPECT_NEAR((about.m_window.left + about.m_window.right) / 2.0,
                    (mainRect.left + mainRect.right) / 2.0, 1.0);
        EXPECT_NEAR((about.m_window.top + about.m_window.bottom) / 2.0,
                    (mainRect.top + mainRect.bottom) / 2.0, 1.0);
        // The control's text came back through the exchange on IDOK.
        EXPECT_EQ(about.m_aboutText, ABOUT_TEXT);
        EXPECT_EQ(about.m_hWnd, nullptr);
    }
    CRect mainAfter;
    m_main.GetWindowRect(&mainAfter);
    EXPECT_EQ(mainAfter.left, mainBefore.left);
    EXPECT_EQ(mainAfter.top, mainBefore.top);
    EXPECT_TRUE(m_main.IsWindowVisible());
    // A modal dialog disables its owner while it runs; after the last round the main window must
    // take input again.
    EXPECT_TRUE(m_main.IsWindowEnabled());
}

}  // namespace
