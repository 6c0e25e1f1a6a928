// Real input through the surface: synthetic toolkit mouse and key events.
#include <gtest/gtest.h>

#include "TestWindows.h"
#include "platform/testing/PlatformTesting.h"

using namespace platform_testing;

namespace {

// Feeds synthetic mouse and key events to one top-level window and checks which window of a small
// tree logs the resulting messages, with what parameters and in what order. The fixture rebuilds
// the tree for each test: two sibling children, and a grandchild inside the bordered one. Events
// always enter through m_top, and the tests then read the logs of the windows they expect to be
// hit or passed over. Changing focus or window state can log messages of its own, so a test that
// reads whole logs or counts calls Clear between that setup and the input.
class InputTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateTopLevel(m_top, 50, 60, 300, 200));
        ASSERT_TRUE(CreateChild(m_a, m_top, 10, 10, 50, 40));
        // The border makes this child's client area start at (101,11) in m_top's client
        // coordinates, one pixel inside its corner. m_inner at (5,5) therefore begins at (106,16);
        // the points used below depend on this.
        ASSERT_TRUE(CreateChild(m_b, m_top, 100, 10, 50, 40, WS_VISIBLE | WS_BORDER));
        ASSERT_TRUE(CreateChild(m_inner, m_b, 5, 5, 10, 10));
        // Pending creation events are handled before the logs are emptied, so they cannot turn up
        // later among a test's input.
        ProcessEvents();
        Clear();
    }
    void Clear()
    {
        for (RecordingWnd* w : {&m_top, &m_a, &m_b, &m_inner})
            w->Clear();
    }

public:
    // Public because the tests write &InputTest::m_a and the like: a derived test class may not
    // form such a pointer to a protected base member. Members are destroyed in reverse order, so
    // children go before m_top.
    RecordingWnd m_top, m_a, m_b, m_inner;
};

TEST_F(InputTest, MouseMoveGoesToTheWindowUnderThePointInItsClientCoordinates)
{
    struct Case {
        const char* name;
        int x, y;
        // A member pointer lets the table name a window of the fixture; this->*c.target resolves
        // it for the running test.
        RecordingWnd InputTest::*target;
        int cx, cy;
    } cases[] = {
        {"top-level background", 5, 5, &InputTest::m_top, 5, 5},
        {"child a, its origin", 10, 10, &InputTest::m_a, 0, 0},
        {"child a, last pixel", 59, 49, &InputTest::m_a, 49, 39},
        {"just right of a", 60, 20, &InputTest::m_top, 60, 20},
        {"b's border (outside its client)", 100, 10, &InputTest::m_b, -1, -1},
        {"b's client origin", 101, 11, &InputTest::m_b, 0, 0},
        {"grandchild inside b", 108, 17, &InputTest::m_inner, 2, 1},
    };
    for (const Case& c : cases) {
        Clear();
        MouseMove(&m_top, c.x, c.y);
        RecordingWnd& target = this->*c.target;
        const Received* got = target.Last(WM_MOUSEMOVE);
        ASSERT_NE(got, nullptr) << c.name;
        // The coordinates are signed 16-bit halves of lParam. For b's border, 100 - 101 gives -1,
        // which an unsigned read would turn into 65535.
        EXPECT_EQ(GET_X_LPARAM(got->lParam), c.cx) << c.name;
        EXPECT_EQ(GET_Y_LPARAM(got->lParam), c.cy) << c.name;
        int receivers = 0;
        for (RecordingWnd* w : {&m_top, &m_a, &m_b, &m_inner})
            receivers += w->Count(WM_MOUSEMOVE);
        // Exactly one window gets the move: neither the parent nor a sibling sees a copy.
        EXPECT_EQ(receivers, 1) << c.name;
    }
}

TEST_F(InputTest, DisabledAndHiddenChildrenAreSkippedAndTheirParentGetsTheMouse)
{
    m_a.EnableWindow(FALSE);
    m_inner.ShowWindow(SW_HIDE);
    Clear();
    MouseMove(&m_top, 20, 20);
    Click(&m_top, 20, 20);
    MouseMove(&m_top, 108, 17);
    EXPECT_TRUE(m_a.m_log.empty());
    EXPECT_EQ(m_inner.Count(WM_MOUSEMOVE), 0);
    // The first move and the click fall through the disabled m_a. The move at (108,17) is absent
    // here because it goes to m_b, the parent of the hidden m_inner.
    EXPECT_EQ(m_top.Only({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    ASSERT_NE(m_b.Last(WM_MOUSEMOVE), nullptr);
    // 108 - 101 = 7, counted from m_b's client origin and not from m_inner's.
    EXPECT_EQ(GET_X_LPARAM(m_b.Last(WM_MOUSEMOVE)->lParam), 7);
}

TEST_F(InputTest, ButtonFlagsAndCapture)
{
    Click(&m_top, 20, 20);
    const Received* down = m_a.Last(WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->wParam & MK_LBUTTON, MK_LBUTTON);
    MouseMove(&m_top, 30, 30, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(m_a.Last(WM_MOUSEMOVE)->wParam, WPARAM(MK_LBUTTON | MK_SHIFT));

    m_a.SetCapture();
    Clear();
    MouseMove(&m_top, 200, 150);
    ASSERT_NE(m_a.Last(WM_MOUSEMOVE), nullptr);
    // The point lies outside m_a, but capture still sends it there, in m_a's coordinates: 200 - 10
    // = 190.
    EXPECT_EQ(GET_X_LPARAM(m_a.Last(WM_MOUSEMOVE)->lParam), 190);
    EXPECT_EQ(m_top.Count(WM_MOUSEMOVE), 0);
    CWnd::ReleaseCapture();
    MouseMove(&m_top, 200, 150);
    EXPECT_EQ(m_top.Count(WM_MOUSEMOVE), 1);
}

TEST_F(InputTest, KeysGoToTheFocusedWindowElseToTheTopLevel)
{
    Key(&m_top, 'A', "a");
    EXPECT_EQ(m_top.Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    m_b.SetFocus();
    Clear();
    Key(&m_top, 'A', "a");
    Key(&m_top, VK_LEFT);
    EXPECT_TRUE(m_top.Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}).empty());
    // VK_LEFT carries no text, so its down and up have no WM_CHAR between them.
    EXPECT_EQ(m_b.Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
    // Index 0 is the key-down only because Clear dropped what SetFocus logged.
    EXPECT_EQ(m_b.m_log[0].wParam, WPARAM('A'));
    EXPECT_EQ(m_b.Last(WM_CHAR)->wParam, WPARAM('a'));
    EXPECT_EQ(m_b.Last(WM_KEYDOWN)->wParam, WPARAM(VK_LEFT));
}

// A held key repeats its key-down (marked as a repeat) and its character,
// and goes up once, when it is let go.
TEST_F(InputTest, AHeldKeyRepeatsItsKeyDownAndGoesUpOnce)
{
    m_a.SetFocus();
    Clear();
    // The count is of repeats after the first press: 3 gives four key-downs and one key-up, and 2
    // for 'A' gives three pairs of key-down and character.
    HoldKey(&m_top, VK_NEXT, 3);
    HoldKey(&m_top, 'A', 2, "a");
    EXPECT_EQ(m_a.Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP,
                                 WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    std::vector<bool> repeated;
    for (const Received& r : m_a.m_log)
        if (r.message == WM_KEYDOWN)
            repeated.push_back((r.lParam & (LPARAM(1) << 30)) != 0);
    // Bit 30 of lParam says the key was already down. It is clear on the first press of each key,
    // hence the second false at the fifth place.
    EXPECT_EQ(repeated, (std::vector<bool>{false, true, true, true, false, true, true}));
}

TEST_F(InputTest, TypedCharactersArriveAsCodePage1251Bytes)
{
    m_a.SetFocus();
    Key(&m_top, 0, "ж");   // U+0436, 0xE6 in code page 1251
    Key(&m_top, 0, "€");   // U+20AC, 0x88
    Key(&m_top, 0, "ஐ");   // no byte in 1251: nothing is typed
    std::vector<WPARAM> chars;
    for (const Received& r : m_a.m_log)
        if (r.message == WM_CHAR)
            chars.push_back(r.wParam);
    // The bytes must arrive zero-extended: 0xE6 widened through a signed char would not compare
    // equal.
    EXPECT_EQ(chars, (std::vector<WPARAM>{0xE6, 0x88}));
}

TEST_F(InputTest, VirtualKeyCodesOfTheToolkitKeys)
{
    m_a.SetFocus();
    const UINT keys[] = {VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_TAB,
                         VK_RETURN, VK_ESCAPE, VK_BACK, VK_DELETE, VK_INSERT, VK_F1, VK_F1 + 11, '0', '9',
                         'A', 'Z', VK_SHIFT, VK_CONTROL};
    for (UINT vk : keys) {
        // Emptied for each key, so Last cannot return the previous key's messages.
        m_a.Clear();
        Key(&m_top, vk);
        ASSERT_NE(m_a.Last(WM_KEYDOWN), nullptr) << vk;
        EXPECT_EQ(m_a.Last(WM_KEYDOWN)->wParam, WPARAM(vk));
        EXPECT_EQ(m_a.Last(WM_KEYUP)->wParam, WPARAM(vk));
    }
}

TEST_F(InputTest, AConsumedMessageIsNeverDispatchedAndTypesNothing)
{
    m_inner.SetFocus();
    // Consumed by the target itself, then by its parent, then by the top.
    for (RecordingWnd* consumer : {&m_inner, &m_b, &m_top}) {
        Clear();
        // Only the key-down is consumed, so the key-up still reaches m_inner. The character is
        // missing because it depends on the key-down getting through.
        consumer->m_pre = [](MSG* m) { return m->message == WM_KEYDOWN; };
        Key(&m_top, 'X', "x");
        EXPECT_EQ(m_inner.Only({WM_KEYDOWN, WM_CHAR}), std::vector<UINT>{});
        EXPECT_EQ(m_inner.Count(WM_KEYUP), 1);
        // Offered from the target upwards, up to the consumer.
        EXPECT_FALSE(m_inner.m_offered.empty());
        EXPECT_EQ(m_inner.m_offered[0].message, WM_KEYDOWN);
        EXPECT_EQ(m_inner.m_offered[0].hwnd, m_inner.m_hWnd);
        // Removed before the next round, or this window would stop the key-down before a consumer
        // further up was offered it.
        consumer->m_pre = nullptr;
    }
    // This also empties m_offered, which the count for m_top at the end relies on after the key
    // rounds.
    Clear();
    m_b.m_pre = [](MSG* m) { return m->message == WM_LBUTTONDOWN; };
    Click(&m_top, 108, 17);
    EXPECT_EQ(m_inner.Only({WM_LBUTTONDOWN, WM_LBUTTONUP}), std::vector<UINT>{WM_LBUTTONUP});
    EXPECT_EQ(m_top.m_offered.size(), 1u);  // the up only: the down stopped at b
}

TEST_F(InputTest, FocusChangesSendKillFocusThenSetFocus)
{
    m_a.SetFocus();
    Clear();
    m_b.SetFocus();
    EXPECT_EQ(m_a.Only({WM_KILLFOCUS}), std::vector<UINT>{WM_KILLFOCUS});
    EXPECT_EQ(m_b.Only({WM_SETFOCUS}), std::vector<UINT>{WM_SETFOCUS});
    // WM_SETFOCUS names in wParam the window that lost the focus.
    EXPECT_EQ(m_b.Last(WM_SETFOCUS)->wParam, WPARAM(m_a.m_hWnd));
    EXPECT_EQ(CWnd::GetFocus(), &m_b);
    // A disabled window cannot take the focus, and disabling loses it.
    m_a.EnableWindow(FALSE);
    // The refused call leaves the focus where it was and returns the window that still has it.
    EXPECT_EQ(m_a.SetFocus(), &m_b);
    EXPECT_EQ(CWnd::GetFocus(), &m_b);
    m_b.EnableWindow(FALSE);
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
    Clear();
    Key(&m_top, VK_DOWN);
    // With no focused window left, keys fall back to the top level.
    EXPECT_EQ(m_top.Count(WM_KEYDOWN), 1);
}

TEST_F(InputTest, AltKeysAreSystemKeysAndAltF4Closes)
{
    m_a.SetFocus();
    Key(&m_top, 'X', "x", ALT_MODIFIER);
    // The plain messages are in the filter too, so the comparison also proves that none of them
    // was sent.
    EXPECT_EQ(m_a.Only({WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR, WM_SYSKEYUP}),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}));
    // This comes last because it destroys the window tree. The focus is in m_a, yet the close goes
    // to the top level.
    Key(&m_top, VK_F4, "", ALT_MODIFIER);
    EXPECT_EQ(m_top.Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(m_top.m_hWnd, nullptr);  // the generic class's close destroys
}

TEST_F(InputTest, ADisabledTopLevelTakesNoInput)
{
    m_top.EnableWindow(FALSE);
    Clear();
    MouseMove(&m_top, 20, 20);
    Key(&m_top, 'A', "a");
    // The children are still enabled themselves, but a disabled top level shuts off its whole
    // tree; a disabled child, by contrast, passes the mouse to its parent.
    for (RecordingWnd* w : {&m_top, &m_a, &m_b, &m_inner})
        EXPECT_EQ(w->Only({WM_MOUSEMOVE, WM_KEYDOWN, WM_CHAR}), std::vector<UINT>{});
}

}  // namespace
