// Dialogs from templates: dialog units, centring, controls, menu states.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "TestResources.h"
#include "TestWindows.h"
#include "platform/public/CDialog.h"
#include "platform/public/CMenu.h"
#include "platform/public/CWinApp.h"
#include "platform/testing/PlatformTesting.h"

using namespace platform_testing;

namespace {

// Builds dialogs from the test templates, without a modal loop, and measures what comes out: place
// and size in pixels, caption, menu states and painted text. A test can hang m_onInit on the
// dialog to move or resize the window during initialisation, which comes before the dialog is
// centred, and then check where it ended up. The fixture installs the resource table before each
// test, because templates are looked up in it by id, and lets pending events run afterwards.
class TestDialog : public CDialog {
public:
    explicit TestDialog(UINT id, CWnd* parent = nullptr) : CDialog(id, parent) {}
    std::vector<Received> m_log;
    int m_inits = 0;
    int m_destroyCalls = 0;
    RECT m_rectInInit{};
    std::function<void(TestDialog&)> m_onInit;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        m_log.push_back(Received{message, wParam, lParam});
        return CDialog::WindowProc(message, wParam, lParam);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ++m_inits;
        GetWindowRect(&m_rectInInit);
        if (m_onInit)
            m_onInit(*this);
        return TRUE;
    }
    BOOL DestroyWindow() override
    {
        ++m_destroyCalls;
        return CDialog::DestroyWindow();
    }
};

RECT Available()
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    // Right and bottom lie just past the area, as usual for a RECT. QRect::right() would be one
    // less, left + width - 1, and would shift the centre by half a pixel.
    return RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
}

class DialogTest : public testing::Test {
protected:
    void SetUp() override { AfxSetResourceTable(&TestResources()); }
    void TearDown() override { ProcessEvents(); }
};

TEST_F(DialogTest, DialogUnitsUseTheFixedBaseUnits)
{
    TestDialog dlg(IDD_TEST_MAIN);
    ASSERT_TRUE(dlg.CreateModeless());
    CWnd* frame = dlg.GetDlgItem(IDC_TEST_FRAME);
    ASSERT_NE(frame, nullptr);
    CRect r;
    frame->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, while the template places its controls relative
    // to the client area.
    dlg.ScreenToClient(&r);
    EXPECT_EQ(r.left, 9);   // 6 units * 6 / 4
    EXPECT_EQ(r.top, 10);   // 6 units * 13 / 8, rounded
    EXPECT_EQ(r.Width(), 207);
    EXPECT_EQ(r.Height(), 166);
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 384);   // 256 units
    // 114 * 13 / 8 is 185.25 and gives 185, while the 9.75 of the top above gives 10: pixels are
    // rounded to the nearest, not cut.
    EXPECT_EQ(client.Height(), 185);  // 114 units
    // The surface that is painted on covers exactly the client area, without the menu bar.
    EXPECT_EQ(SurfaceWidth(&dlg), 384);
    EXPECT_EQ(SurfaceHeight(&dlg), 185);
    // The hidden template control is not visible but exists.
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_FALSE(frame->IsWindowEnabled());
    EXPECT_EQ(frame->GetDlgCtrlID(), int(IDC_TEST_FRAME));
    EXPECT_EQ(dlg.GetDlgItem(9999), nullptr);
}

TEST_F(DialogTest, CaptionIsTheWindowText)
{
    TestDialog dlg(IDD_TEST_MAIN);
    ASSERT_TRUE(dlg.CreateModeless());
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, "Varnel");
    dlg.SetWindowText("Varnel:  /tmp/x");
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, "Varnel:  /tmp/x");
}

TEST_F(DialogTest, UnmovedDialogAtZeroIsCentredInTheScreenWithItsFinalSize)
{
    TestDialog dlg(IDD_TEST_MAIN);
    dlg.m_onInit = [](TestDialog& d) {
        CRect w;
        d.GetWindowRect(&w);
        // With left and top unchanged the dialog still counts as unmoved. Centring must use the
        // new size: done with the old one, it would be off by half of the growth.
        d.MoveWindow(w.left, w.top, 500, 300);  // resizes, keeps left and top
    };
    ASSERT_TRUE(dlg.CreateModeless());
    CRect w;
    dlg.GetWindowRect(&w);
    const RECT a = Available();
    EXPECT_EQ(w.Width(), 500);
    EXPECT_EQ(w.Height(), 300);
    // One pixel of tolerance, since an odd difference between the two sizes cannot be split
    // evenly.
    EXPECT_NEAR((w.left + w.right) / 2.0, (a.left + a.right) / 2.0, 1.0);
    EXPECT_NEAR((w.top + w.bottom) / 2.0, (a.top + a.bottom) / 2.0, 1.0);
    EXPECT_EQ(dlg.m_inits, 1);
}

TEST_F(DialogTest, DialogMovedByInitialisationOrPlacedIsNotCentred)
{
    TestDialog moved(IDD_TEST_MAIN);
    // A new left and top count as the program's own choice of place, which centring must leave
    // alone.
    moved.m_onInit = [](TestDialog& d) { d.MoveWindow(7, 8, 300, 200); };
    ASSERT_TRUE(moved.CreateModeless());
    CRect w;
    moved.GetWindowRect(&w);
    EXPECT_EQ(w.left, 7);
    EXPECT_EQ(w.top, 8);

    // This template carries a position other than zero, which also rules out centring. 10 * 13 / 8
    // is 16.25, hence the 16 below.
    TestDialog placed(IDD_TEST_PLACED);
    ASSERT_TRUE(placed.CreateModeless());
    placed.GetWindowRect(&w);
    EXPECT_EQ(w.left, 30);  // 20 units
    EXPECT_EQ(w.top, 16);   // 10 units
}

TEST_F(DialogTest, DialogWithAnOwnerIsCentredOverIt)
{
    TestDialog main(IDD_TEST_MAIN);
    main.m_onInit = [](TestDialog& d) { d.MoveWindow(10, 20, 400, 300); };
    ASSERT_TRUE(main.CreateModeless());
    TestDialog about(IDD_TEST_ABOUT, &main);
    ASSERT_TRUE(about.CreateModeless());
    CRect a;
    about.GetWindowRect(&a);
    // The owner spans 10 to 410 across and 20 to 320 down, so its centre is at 210, 170.
    EXPECT_NEAR((a.left + a.right) / 2.0, 210.0, 1.0);
    EXPECT_NEAR((a.top + a.bottom) / 2.0, 170.0, 1.0);
    EXPECT_EQ(about.GetParent(), &main);
}

TEST_F(DialogTest, MenuStatesByCommand)
{
    TestDialog dlg(IDD_TEST_MAIN);
    ASSERT_TRUE(dlg.CreateModeless());
    CMenu* menu = dlg.GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CMenu::FromHandle(menu->m_hMenu), menu);
    // Only the items of the bar itself are counted, not those inside its pop-ups.
    EXPECT_EQ(menu->GetMenuItemCount(), 3);
    EXPECT_EQ(menu->GetMenuState(ID_TEST_CLOSE, MF_BYCOMMAND), MF_GRAYED);
    // EnableMenuItem and CheckMenuItem answer with the state before the change: grayed here, then
    // 0 once the item has been enabled.
    EXPECT_EQ(menu->EnableMenuItem(ID_TEST_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(menu->GetMenuState(ID_TEST_CLOSE, MF_BYCOMMAND), 0u);
    EXPECT_EQ(menu->EnableMenuItem(ID_TEST_CLOSE, MF_BYCOMMAND | MF_GRAYED), 0u);
    // Nested pop-up items are found by command too.
    EXPECT_EQ(menu->CheckMenuItem(ID_TEST_WIN, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(menu->GetMenuState(ID_TEST_WIN, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(menu->CheckMenuItem(ID_TEST_WIN, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(menu->GetMenuState(ID_TEST_WIN, MF_BYCOMMAND), 0u);
    // A command that is not in the menu answers with -1 as an unsigned value.
    EXPECT_EQ(menu->CheckMenuItem(4242, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
    CString text;
    menu->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, "Файл");
    // The first item opens a pop-up and has no command id of its own, so it too answers -1.
    EXPECT_EQ(menu->GetMenuItemID(0), 0xFFFFFFFFu);
    ASSERT_NE(menu->GetSubMenu(0), nullptr);
    EXPECT_EQ(menu->GetSubMenu(0)->GetMenuItemID(1), ID_TEST_CLOSE);
    // The menu bar is above the client area, inside the window rectangle.
    CRect w, c;
    dlg.GetWindowRect(&w);
    dlg.GetClientRect(&c);
    POINT origin{0, 0};
    dlg.ClientToScreen(&origin);
    EXPECT_GT(origin.y, w.top);
    // The client area reaches the bottom and the left edge of the window rectangle: that rectangle
    // counts no frame there, only the menu bar above.
    EXPECT_EQ(origin.y + c.Height(), w.bottom);
    EXPECT_EQ(origin.x, w.left);
}

TEST_F(DialogTest, NoMenuGivesNull)
{
    TestDialog dlg(IDD_TEST_ABOUT);
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(dlg.GetMenu(), nullptr);
}

TEST_F(DialogTest, StaticControlShowsItsTextOnTheFaceColour)
{
    TestDialog dlg(IDD_TEST_ABOUT);
    ASSERT_TRUE(dlg.CreateModeless());
    ProcessEvents();
    CWnd* text = dlg.GetDlgItem(IDC_TEST_TEXT);
    ASSERT_NE(text, nullptr);
    CRect r;
    text->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Counts the pixels in the control's rectangle that differ from the face colour. The rectangle
    // was turned into client coordinates because the pixels are read from the dialog's surface.
    auto inked = [&] {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Pixel(&dlg, x, y) != face;
        return n;
    };
    // The bare control must show no ink, or the count after the text is set would prove nothing.
    EXPECT_EQ(inked(), 0);
    text->SetWindowText("Varnel.\n\nA long warning line that has to wrap over several lines of the control.");
    // Painting waits for the event loop, so the pixels are read only after a turn of it.
    ProcessEvents();
    EXPECT_GT(inked(), 0);
    // Word wrap: ink on lines well below the first two.
    int lowInk = 0;
    for (int y = r.top + 45; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            lowInk += Pixel(&dlg, x, y) != face;
    EXPECT_GT(lowInk, 0);
}

}  // namespace
