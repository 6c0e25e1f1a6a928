// Modal dialogs: the loop, how it ends, the owner, the dialog manager's
// keys, menu commands and closing.
#include <gtest/gtest.h>

#include <functional>

#include "TestResources.h"
#include "TestWindows.h"
#include "platform/public/CDialog.h"
#include "platform/public/CMenu.h"
#include "platform/public/CWinApp.h"
#include "platform/testing/PlatformTesting.h"

using namespace platform_testing;

namespace {

// Drives modal dialogs from inside their own loop, with no user at hand. A test hangs callbacks on
// a dialog: m_onInit runs during initialisation and usually posts WM_TEST_STEP, which the modal
// loop then delivers to m_onStep. There the test looks at the state, sends keys or ends the
// dialog, so that DoModal returns a result to check. Counters and lists in the dialog tell which
// of its virtual functions ran and how often.
constexpr UINT WM_TEST_STEP = WM_USER + 20;
constexpr UINT WM_TEST_POSTED = WM_USER + 21;

// An empty callback is skipped. Some callback, key or command must end the dialog, or DoModal does
// not return and the test hangs.
class ModalDialog : public CDialog {
public:
    explicit ModalDialog(UINT id, CWnd* parent = nullptr) : CDialog(id, parent) {}
    std::function<void(ModalDialog&)> m_onInit;
    std::function<void(ModalDialog&)> m_onStep;
    std::function<void(ModalDialog&)> m_onTimer;
    // Ids of the commands that came through OnCmdMsg, handled or not, in the order of arrival.
    std::vector<UINT> m_commands;
    int m_oks = 0;
    int m_cancels = 0;
    int m_destroyCalls = 0;
    CString m_text;

    BOOL OnInitDialog() override
    {
        // The base goes first: it fills the controls from the members, so m_onInit already finds
        // the text in place.
        CDialog::OnInitDialog();
        if (m_onInit)
            m_onInit(*this);
        // TRUE leaves the first focus to the dialog manager, which the Tab test relies on.
        return TRUE;
    }
    void OnOK() override
    {
        ++m_oks;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++m_cancels;
        CDialog::OnCancel();
    }
    BOOL DestroyWindow() override
    {
        ++m_destroyCalls;
        return CDialog::DestroyWindow();
    }
    // One line serves both directions: m_text goes to the control at initialisation and comes back
    // from it on OK.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, IDC_TEST_TEXT, m_text); }
    LRESULT OnStep(WPARAM, LPARAM)
    {
        if (m_onStep)
            m_onStep(*this);
        return 0;
    }
    LRESULT OnTimerMessage(WPARAM id, LPARAM)
    {
        // Killed before the callback, so the timer fires once even if the callback runs a loop of
        // its own.
        KillTimer(id);
        if (m_onTimer)
            m_onTimer(*this);
        return 0;
    }
    void OnWin() { m_commands.push_back(ID_TEST_WIN); }
    BOOL OnCmdMsg(UINT id, UINT code) override
    {
        // Code 0 marks a menu command or a button click; other notification codes of controls are
        // passed on without being listed.
        if (code == 0)
            m_commands.push_back(id);
        return CDialog::OnCmdMsg(id, code);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ModalDialog, CDialog)
    ON_MESSAGE(WM_TEST_STEP, OnStep)
    ON_MESSAGE(WM_TIMER, OnTimerMessage)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    int m_helps = 0;
    void OnHelpCommand() { ++m_helps; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelpCommand)
END_MESSAGE_MAP()

class ModalTest : public testing::Test {
protected:
    void SetUp() override { AfxSetResourceTable(&TestResources()); }
    void TearDown() override
    {
        // A hook may hold references to the locals of the test that set it, so it must not stay
        // for the next one.
        SetMessageBoxHook(nullptr);
        ProcessEvents();
    }
};

TEST_F(ModalTest, DoModalEndsWithTheResultOfEndDialogFromAPostedMessage)
{
    ModalDialog dlg(IDD_TEST_ABOUT);
    dlg.m_onInit = [](ModalDialog& d) { d.PostMessage(WM_TEST_STEP); };
    dlg.m_onStep = [](ModalDialog& d) {
        EXPECT_TRUE(d.IsWindowVisible());  // shown while the loop runs
        d.EndDialog(1234);
    };
    EXPECT_EQ(dlg.DoModal(), 1234);
    EXPECT_EQ(dlg.m_destroyCalls, 1);  // through the virtual DestroyWindow
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(ModalTest, DoModalEndedFromATimer)
{
    ModalDialog dlg(IDD_TEST_MAIN);
    dlg.m_onInit = [](ModalDialog& d) { d.SetTimer(1, 5); };
    dlg.m_onTimer = [](ModalDialog& d) { d.EndDialog(IDCANCEL); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A posts C, then runs a modal loop: that loop delivers B, which was
// posted before C, first.
TEST_F(ModalTest, PostedMessagesKeepTheirOrderAcrossANestedModalLoop)
{
    // The posts go out as A, B, C and then the inner dialog's step message. A loop that keeps this
    // order handles C, and so ends the outer dialog, while the handler of A is still on the stack.
    struct Poster : ModalDialog {
        using ModalDialog::ModalDialog;
        std::vector<char> m_seen;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
        {
            if (m != WM_TEST_POSTED)
                return ModalDialog::WindowProc(m, w, l);
            // Noted before the nested loop starts. Noted after it, A would come last, as B, C, A.
            m_seen.push_back(char(w));
            if (w == 'A') {
                PostMessage(WM_TEST_POSTED, 'C');
                // The inner dialog disables its owner, but that holds back only input: posted
                // messages still reach the owner.
                ModalDialog inner(IDD_TEST_ABOUT, this);
                inner.m_onInit = [](ModalDialog& d) { d.PostMessage(WM_TEST_STEP); };
                inner.m_onStep = [](ModalDialog& d) { d.EndDialog(IDOK); };
                inner.DoModal();
            }
            if (w == 'C')
                EndDialog(IDOK);
            return 0;
        }
    } main(IDD_TEST_MAIN);
    main.m_onInit = [](ModalDialog& d) {
        d.PostMessage(WM_TEST_POSTED, 'A');
        d.PostMessage(WM_TEST_POSTED, 'B');
    };
    EXPECT_EQ(main.DoModal(), IDOK);
    EXPECT_EQ(main.m_seen, (std::vector<char>{'A', 'B', 'C'}));
}

TEST_F(ModalTest, EndDialogDuringInitialisationNeverShowsTheDialog)
{
    ModalDialog dlg(IDD_TEST_ABOUT);
    // The loop has not begun yet. The 7 is kept and DoModal returns it, still destroying the
    // window once.
    dlg.m_onInit = [](ModalDialog& d) { d.EndDialog(7); };
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_EQ(dlg.m_destroyCalls, 1);
}

TEST_F(ModalTest, MissingTemplateGivesMinusOne)
{
    // No template has this id, so no window comes into being and there is none to destroy.
    ModalDialog dlg(9999);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.m_destroyCalls, 0);
}

TEST_F(ModalTest, TheOwnerIsDisabledWhileANestedModalDialogRuns)
{
    ModalDialog main(IDD_TEST_MAIN);
    // Both flags start at the value the test does not want, so a step that never ran would fail
    // it.
    bool ownerEnabledInside = true;
    bool ownerEnabledAfter = false;
    main.m_onInit = [](ModalDialog& d) { d.PostMessage(WM_TEST_STEP); };
    main.m_onStep = [&](ModalDialog& d) {
        ModalDialog about(IDD_TEST_ABOUT, &d);
        about.m_onInit = [](ModalDialog& a) { a.PostMessage(WM_TEST_STEP); };
        about.m_onStep = [&](ModalDialog& a) {
            ownerEnabledInside = d.IsWindowEnabled() != FALSE;
            // Input to the disabled owner is dropped.
            MouseMove(&d, 5, 5);
            a.EndDialog(IDOK);
        };
        EXPECT_EQ(about.DoModal(), IDOK);
        // Read straight after DoModal: the owner must be enabled by the time it returns, without
        // another turn of the loop.
        ownerEnabledAfter = d.IsWindowEnabled() != FALSE;
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(main.DoModal(), IDCANCEL);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(ownerEnabledAfter);
}

TEST_F(ModalTest, AnOwnedModalDialogTakesInputWhileItsOwnerIsDisabled)
{
    ModalDialog main(IDD_TEST_MAIN);
    main.m_onInit = [](ModalDialog& d) { d.PostMessage(WM_TEST_STEP); };
    std::intptr_t aboutResult = 0;
    main.m_onStep = [&](ModalDialog& d) {
        ModalDialog about(IDD_TEST_ABOUT, &d);
        about.m_onInit = [](ModalDialog& a) { a.PostMessage(WM_TEST_STEP); };
        // The key must reach the owned dialog and end it through OnCancel. If it were dropped like
        // the owner's input, the loop would go on.
        about.m_onStep = [](ModalDialog& a) { Key(&a, VK_ESCAPE); };
        aboutResult = about.DoModal();
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(main.DoModal(), IDOK);
    EXPECT_EQ(aboutResult, IDCANCEL);
}

TEST_F(ModalTest, DialogManagerKeys)
{
    struct Case {
        const char* name;
        UINT vk;
        int result;
    } cases[] = {{"Enter is OK", VK_RETURN, IDOK}, {"Escape is Cancel", VK_ESCAPE, IDCANCEL}};
    for (const Case& c : cases) {
        ModalDialog dlg(IDD_TEST_ABOUT);
        dlg.m_onInit = [](ModalDialog& d) { d.PostMessage(WM_TEST_STEP); };
        dlg.m_onStep = [&](ModalDialog& d) { Key(&d, c.vk); };
        EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
        // The result tells which of OnOK and OnCancel ran; the sum tells that only one did, and
        // once.
        EXPECT_EQ(dlg.m_oks + dlg.m_cancels, 1) << c.name;
    }
}

TEST_F(ModalTest, TabMovesTheFocusBetweenTabStops)
{
    ModalDialog dlg(IDD_TEST_KEYS);
    // Modeless, so the test itself can send keys and read the focus between them, with no loop to
    // get out of.
    ASSERT_TRUE(dlg.CreateModeless());
    CWnd* first = dlg.GetDlgItem(IDC_TEST_FIRST);
    CWnd* second = dlg.GetDlgItem(IDC_TEST_SECOND);
    CWnd* third = dlg.GetDlgItem(IDC_TEST_THIRD);
    EXPECT_EQ(CWnd::GetFocus(), first);  // WM_INITDIALOG answered TRUE
    Key(&dlg, VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), second);
    third->EnableWindow(FALSE);
    Key(&dlg, VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), first);  // wraps, past the disabled one
    // Backwards from the first stop wraps to the end, and again passes over the disabled third.
    Key(&dlg, VK_TAB, "", MK_SHIFT);
    EXPECT_EQ(CWnd::GetFocus(), second);
    dlg.DestroyWindow();
}

TEST_F(ModalTest, ClosingTheWindowIsCancel)
{
    struct Case {
        const char* name;
        std::function<void(ModalDialog&)> close;
    } cases[] = {
        {"Alt+F4", [](ModalDialog& d) { Key(&d, VK_F4, "", ALT_MODIFIER); }},
        {"the toolkit's close", [](ModalDialog& d) { platform_testing::CloseWindow(&d); }},
        {"the system menu's Close", [](ModalDialog& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},
    };
    for (const Case& c : cases) {
        ModalDialog dlg(IDD_TEST_MAIN);
        dlg.m_onInit = [](ModalDialog& d) { d.PostMessage(WM_TEST_STEP); };
        dlg.m_onStep = c.close;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.name;
        // The result alone could come from a plain EndDialog; the count shows that each way of
        // closing went through the virtual OnCancel, once.
        EXPECT_EQ(dlg.m_cancels, 1) << c.name;
    }
}

TEST_F(ModalTest, MenuCommandsArriveAsCommandsAndUnhandledOnesReachTheApplication)
{
    // Created first, so that it is the current application when the dialog passes on commands it
    // has no entry for.
    TestApp app;
    ModalDialog dlg(IDD_TEST_MAIN);
    ASSERT_TRUE(dlg.CreateModeless());
    ASSERT_TRUE(TriggerMenuItem(&dlg, ID_TEST_WIN));
    // The dialog's map has no entry for this command. It is listed because OnCmdMsg notes the id
    // before the base looks for a handler.
    EXPECT_EQ(dlg.m_commands, std::vector<UINT>{ID_TEST_WIN});
    // A grayed item cannot be chosen.
    EXPECT_FALSE(TriggerMenuItem(&dlg, ID_TEST_CLOSE));
    dlg.GetMenu()->EnableMenuItem(ID_TEST_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_TRUE(TriggerMenuItem(&dlg, ID_TEST_CLOSE));
    // ID_TEST_WIN and the enabled ID_TEST_CLOSE: the refused choice before them sent no command,
    // or there would be three.
    EXPECT_EQ(dlg.m_commands.size(), 2u);
    // Choosing an item keeps its check mark as the program set it.
    dlg.GetMenu()->CheckMenuItem(ID_TEST_DOS, MF_BYCOMMAND | MF_CHECKED);
    ASSERT_TRUE(TriggerMenuItem(&dlg, ID_TEST_DOS));
    EXPECT_EQ(dlg.GetMenu()->GetMenuState(ID_TEST_DOS, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_TRUE(IsMenuItemChecked(&dlg, ID_TEST_DOS));
    EXPECT_FALSE(IsMenuItemChecked(&dlg, ID_TEST_WIN));
    // Neither the dialog nor its base answers ID_HELP here, so the command goes on to the map of
    // TestApp.
    dlg.SendMessage(WM_COMMAND, ID_HELP, 0);
    EXPECT_EQ(app.m_helps, 1);
    dlg.DestroyWindow();
}

TEST_F(ModalTest, DataExchangeFillsTheControlAndReadsItBackOnOK)
{
    ModalDialog dlg(IDD_TEST_ABOUT);
    dlg.m_text = "Varnel.\n\nВнимание!";
    CString shown;
    dlg.m_onInit = [&](ModalDialog& d) {
        // The text is read before it is changed, so it can only be what the exchange wrote at
        // initialisation. The change then reaches m_text only by the exchange on OK.
        d.GetDlgItem(IDC_TEST_TEXT)->GetWindowText(shown);
        d.GetDlgItem(IDC_TEST_TEXT)->SetWindowText("changed");
        // Sent as the OK button would send it, but posted, so that it runs in the modal loop.
        d.PostMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, "Varnel.\n\nВнимание!");
    EXPECT_EQ(dlg.m_text, "changed");
}

TEST_F(ModalTest, IconsOfTheResourcesBecomeTheWindowIcon)
{
    TestApp app;
    const HICON icon = app.LoadIcon(IDR_TEST_ICON);
    ASSERT_NE(icon, nullptr);
    // Loading the same id again gives the same handle, and an id with no icon gives null.
    EXPECT_EQ(app.LoadIcon(IDR_TEST_ICON), icon);
    EXPECT_EQ(app.LoadIcon(4242), nullptr);
    ModalDialog dlg(IDD_TEST_MAIN);
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(dlg.SetIcon(icon, TRUE), nullptr);
    // SetIcon answers with the icon it replaces. The big icon (TRUE) and the small one (FALSE) are
    // kept apart, so this call still answers null although the big one is already set.
    EXPECT_EQ(dlg.SetIcon(icon, FALSE), nullptr);
    EXPECT_EQ(dlg.GetIcon(TRUE), icon);
    EXPECT_EQ(WindowIconSizes(&dlg), (std::vector<int>{16, 32}));
    dlg.DestroyWindow();
}

TEST_F(ModalTest, MessageBoxOfAWindowGoesThroughTheHook)
{
    std::vector<std::string> seen;
    SetMessageBoxHook([&](const CString& text, const CString& caption, UINT type) {
        seen.push_back(text.str() + "|" + caption.str() + "|" + std::to_string(type));
        return IDYES;
    });
    ModalDialog dlg(IDD_TEST_ABOUT);
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(dlg.MessageBox("Закрыть файл \"x\"", "Предупреждение", MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox("plain"), IDYES);
    // The type is noted as a number: MB_YESNO is 4, and a box shown without a type has 0. With no
    // caption given, the box gets "Varnel".
    EXPECT_EQ(seen, (std::vector<std::string>{"Закрыть файл \"x\"|Предупреждение|4", "plain|Varnel|0"}));
    dlg.DestroyWindow();
}

}  // namespace
