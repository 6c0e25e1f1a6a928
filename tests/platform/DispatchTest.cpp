// The dispatch: message maps, reflection, Default(), posted messages,
// timers, and exceptions that handlers let out.
#include <gtest/gtest.h>

#include "TestWindows.h"
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/public/CException.h"
#include "platform/testing/PlatformTesting.h"

using namespace platform_testing;

namespace {

constexpr UINT WM_TEST_PING = WM_USER + 7;

class TestFailure : public CException {
public:
    explicit TestFailure(const char* what) : m_what(what) {}
    BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* = nullptr) const override
    {
        std::strncpy(buffer, m_what, maxChars - 1);
        buffer[maxChars - 1] = 0;
        return TRUE;
    }
    const char* m_what;
};
constexpr UINT kNotifyCode = EN_CHANGE;

// A control that reflects its own notification, the plain form.
class ReflectingControl : public RecordingWnd {
public:
    int m_reflected = 0;
    void OnChange() { ++m_reflected; }
    void Notify()
    {
        GetParent()->SendMessage(WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID()), WORD(kNotifyCode)), LPARAM(m_hWnd));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingControl, RecordingWnd)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

// A control without a reflection entry.
class PlainControl : public RecordingWnd {
public:
    void Notify()
    {
        GetParent()->SendMessage(WM_COMMAND, MAKELONG(0, WORD(kNotifyCode)), LPARAM(m_hWnd));
    }
};

class Parent : public RecordingWnd {
public:
    int m_notified = 0;
    int m_commands = 0;
    int m_pings = 0;
    int m_timers = 0;
    bool m_throw = false;
    void OnNotify() { ++m_notified; }
    void OnCommand42() { ++m_commands; }
    LRESULT OnPing(WPARAM w, LPARAM)
    {
        ++m_pings;
        if (m_throw)
            throw TestFailure("disk full: /tmp/full.bin");
        return LRESULT(w * 2);
    }
    LRESULT OnTimer(WPARAM id, LPARAM)
    {
        ++m_timers;
        if (m_timers == 3)
            KillTimer(id);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Parent, RecordingWnd)
    ON_CONTROL(EN_CHANGE, 0, OnNotify)
    ON_COMMAND(42, OnCommand42)
    ON_MESSAGE(WM_TEST_PING, OnPing)
    ON_MESSAGE(WM_TIMER, OnTimer)
END_MESSAGE_MAP()

// The default handling of a message reached through Default().
class DefaultCaller : public RecordingWnd {
public:
    LRESULT OnPing(WPARAM, LPARAM) { return Default(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DefaultCaller, RecordingWnd)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnPing)
END_MESSAGE_MAP()

// A family of classes whose maps answer the same two messages differently:
// the answer kept for one class must never be given to another.
constexpr UINT WM_TEST_PONG = WM_USER + 8;

class QuietWnd : public RecordingWnd {};

class AnsweringWnd : public QuietWnd {
public:
    LRESULT OnPing(WPARAM, LPARAM) { return 8; }
    LRESULT OnPong(WPARAM, LPARAM) { return 7; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(AnsweringWnd, QuietWnd)
    ON_MESSAGE(WM_TEST_PING, OnPing)
    ON_MESSAGE(WM_TEST_PONG, OnPong)
END_MESSAGE_MAP()

class OverridingWnd : public AnsweringWnd {
public:
    LRESULT OnPing(WPARAM, LPARAM) { return 9; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OverridingWnd, AnsweringWnd)
    ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

// Sends itself a message while its base part alone is built.
class EarlyWnd : public RecordingWnd {
public:
    explicit EarlyWnd(CWnd& parent)
    {
        if (CreateChild(*this, parent, 0, 0, 10, 10))
            m_duringConstruction = SendMessage(WM_TEST_PING);
    }
    LRESULT m_duringConstruction = -1;
    LRESULT OnPing(WPARAM, LPARAM) { return 1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EarlyWnd, RecordingWnd)
    ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

class LateWnd : public EarlyWnd {
public:
    explicit LateWnd(CWnd& parent) : EarlyWnd(parent) {}
    LRESULT OnPing(WPARAM, LPARAM) { return 2; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LateWnd, EarlyWnd)
    ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

class DispatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateTopLevel(m_parent, 10, 10, 200, 100));
        SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_boxes.push_back(text.str());
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHook(nullptr); }
    Parent m_parent;
    std::vector<std::string> m_boxes;
};

TEST_F(DispatchTest, ReflectedNotificationReachesTheControlAndNotTheParent)
{
    ReflectingControl control;
    ASSERT_TRUE(CreateChild(control, m_parent, 0, 0, 10, 10));
    control.Notify();
    EXPECT_EQ(control.m_reflected, 1);
    EXPECT_EQ(m_parent.m_notified, 0);
    // Without a reflection entry the parent's own entry handles it.
    PlainControl plain;
    ASSERT_TRUE(CreateChild(plain, m_parent, 20, 0, 10, 10));
    plain.Notify();
    EXPECT_EQ(m_parent.m_notified, 1);
    EXPECT_EQ(control.m_reflected, 1);
}

TEST_F(DispatchTest, CommandsAndUserMessagesReachTheirEntries)
{
    m_parent.SendMessage(WM_COMMAND, 42, 0);
    EXPECT_EQ(m_parent.m_commands, 1);
    EXPECT_EQ(m_parent.SendMessage(WM_TEST_PING, 21, 0), 42);
    // No entry: nothing happens, and the answer is the default one.
    EXPECT_EQ(m_parent.SendMessage(WM_COMMAND, 43, 0), 0);
    EXPECT_EQ(m_parent.m_commands, 1);
}

TEST_F(DispatchTest, EachClassGetsItsOwnMapsAnswer)
{
    QuietWnd quiet;
    AnsweringWnd answering;
    OverridingWnd overriding;
    ASSERT_TRUE(CreateChild(quiet, m_parent, 0, 0, 10, 10));
    ASSERT_TRUE(CreateChild(answering, m_parent, 20, 0, 10, 10));
    ASSERT_TRUE(CreateChild(overriding, m_parent, 40, 0, 10, 10));
    struct Case {
        CWnd* wnd;
        UINT message;
        LRESULT expected;  // 0: no entry, the default answer
    };
    // The base without an entry asks first, then the classes with one, then
    // all again in another order, after every answer has been kept.
    const Case cases[] = {
        {&quiet, WM_TEST_PING, 0},       {&quiet, WM_TEST_PONG, 0},       {&answering, WM_TEST_PING, 8},
        {&answering, WM_TEST_PONG, 7},   {&overriding, WM_TEST_PING, 9},  {&overriding, WM_TEST_PONG, 7},
        {&overriding, WM_TEST_PING, 9},  {&answering, WM_TEST_PING, 8},   {&quiet, WM_TEST_PING, 0},
        {&overriding, WM_TEST_PONG, 7},  {&quiet, WM_TEST_PONG, 0},       {&answering, WM_TEST_PONG, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wnd->SendMessage(c.message), c.expected) << &c - cases;
}

TEST_F(DispatchTest, AWindowBeingBuiltGetsTheAnswersOfThePartBuilt)
{
    // The base's own entry while only the base is built, the derived
    // class's once the object is whole; and the base's class still has its
    // own answer afterwards.
    LateWnd late(m_parent);
    EXPECT_EQ(late.m_duringConstruction, 1);
    EXPECT_EQ(late.SendMessage(WM_TEST_PING), 2);
    EarlyWnd early(m_parent);
    EXPECT_EQ(early.m_duringConstruction, 1);
    EXPECT_EQ(early.SendMessage(WM_TEST_PING), 1);
    EXPECT_EQ(late.SendMessage(WM_TEST_PING), 2);
}

TEST_F(DispatchTest, DefaultPassesTheCurrentMessageToTheClass)
{
    DefaultCaller wnd;
    ASSERT_TRUE(CreateChild(wnd, m_parent, 0, 0, 10, 10));
    wnd.SetWindowText("abcde");
    EXPECT_EQ(wnd.GetWindowTextLength(), 5);
    CString text;
    EXPECT_EQ(wnd.GetWindowText(text), 5);
    EXPECT_EQ(text, "abcde");
}

TEST_F(DispatchTest, PostedMessagesRunAtTheNextTurnInOrder)
{
    m_parent.PostMessage(WM_TEST_PING, 1, 0);
    m_parent.PostMessage(WM_COMMAND, 42, 0);
    EXPECT_EQ(m_parent.m_pings, 0);
    ProcessEvents();
    EXPECT_EQ(m_parent.m_pings, 1);
    EXPECT_EQ(m_parent.m_commands, 1);
    EXPECT_EQ(m_parent.Only({WM_TEST_PING, WM_COMMAND}), (std::vector<UINT>{WM_TEST_PING, WM_COMMAND}));
}

TEST_F(DispatchTest, TimersTickUntilKilled)
{
    m_parent.SetTimer(5, 1);
    for (int i = 0; i < 200 && m_parent.m_timers < 3; ++i) {
        ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ProcessEvents();
    EXPECT_EQ(m_parent.m_timers, 3);
    EXPECT_EQ(m_parent.Last(WM_TIMER)->wParam, WPARAM(5));
}

// Id 0 asks the layer for an id: it is never 0, never one in use, comes
// with WM_TIMER, and KillTimer stops the timer by it.
TEST_F(DispatchTest, ATimerSetWithIdZeroIsKilledByTheIdItGot)
{
    m_parent.SetTimer(1, 100000);
    const std::uintptr_t id = m_parent.SetTimer(0, 1);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, 1u);
    for (int i = 0; i < 200 && m_parent.Count(WM_TIMER) == 0; ++i) {
        ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(m_parent.Last(WM_TIMER), nullptr) << "the timer never ticked";
    EXPECT_EQ(m_parent.Last(WM_TIMER)->wParam, WPARAM(id));
    EXPECT_TRUE(m_parent.KillTimer(id));
    m_parent.Clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ProcessEvents();
    EXPECT_EQ(m_parent.Count(WM_TIMER), 0) << "the killed timer still ticks";
    EXPECT_TRUE(m_parent.KillTimer(1));
    EXPECT_FALSE(m_parent.KillTimer(id));
}

// The caret's timer is set again at every keystroke: that restarts it, and
// leaves no toolkit timers behind waiting for the event loop to delete them.
TEST_F(DispatchTest, SettingATimerAgainRestartsItWithoutANewOne)
{
    const int before = TimerObjectCount();
    for (int i = 0; i < 100; ++i)
        m_parent.SetTimer(9, 10000);
    EXPECT_EQ(TimerObjectCount(), before + 1);
    // Still one timer, running at the last interval.
    m_parent.SetTimer(9, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ProcessEvents();
    EXPECT_GE(m_parent.m_timers, 1);
    m_parent.KillTimer(9);
}

TEST_F(DispatchTest, AnExceptionInAHandlerShowsTheErrorBoxAndTheLoopGoesOn)
{
    m_parent.m_throw = true;
    // Through a synchronous send...
    EXPECT_EQ(m_parent.SendMessage(WM_TEST_PING, 1, 0), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("/tmp/full.bin"), std::string::npos) << m_boxes[0];
    // ...and from the queue, after which the queue goes on.
    m_parent.PostMessage(WM_TEST_PING, 1, 0);
    m_parent.PostMessage(WM_COMMAND, 42, 0);
    ProcessEvents();
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_parent.m_commands, 1);
    // ...and from real input.
    class Thrower : public RecordingWnd {
    public:
        BOOL PreTranslateMessage(MSG*) override { throw TestFailure("hardware"); }
    } thrower;
    ASSERT_TRUE(CreateChild(thrower, m_parent, 0, 0, 50, 50));
    MouseMove(&m_parent, 5, 5);
    EXPECT_EQ(m_boxes.size(), 3u);
    MouseMove(&m_parent, 100, 60);
    EXPECT_EQ(m_parent.Count(WM_MOUSEMOVE), 1);
}

// Not only the layer's own exceptions: whatever a handler lets out stops
// at the dispatch, so none of it unwinds into the toolkit.
TEST_F(DispatchTest, AnyThrownValueStopsAtTheDispatch)
{
    class Thrower : public RecordingWnd {
    public:
        std::function<void()> m_throw;
        LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
        {
            if (message == WM_TEST_PING)
                m_throw();
            return RecordingWnd::WindowProc(message, w, l);
        }
    } thrower;
    ASSERT_TRUE(CreateChild(thrower, m_parent, 0, 0, 50, 50));
    const std::vector<std::function<void()>> throws = {
        [] { throw std::runtime_error("std"); },
        [] { throw 42; },
        [] { throw "text"; },
    };
    for (std::size_t i = 0; i < throws.size(); ++i) {
        thrower.m_throw = throws[i];
        LRESULT result = -1;
        EXPECT_NO_THROW(result = thrower.SendMessage(WM_TEST_PING, 0, 0)) << i;
        EXPECT_EQ(result, 0) << i;
        EXPECT_EQ(m_boxes.size(), i + 1) << i;
    }
    // From the queue, where the toolkit's loop is the caller.
    thrower.m_throw = [] { throw 7; };
    thrower.PostMessage(WM_TEST_PING, 0, 0);
    EXPECT_NO_THROW(ProcessEvents());
    EXPECT_EQ(m_boxes.size(), throws.size() + 1);
}

TEST_F(DispatchTest, DeadHandlesAreHarmless)
{
    RecordingWnd wnd;
    ASSERT_TRUE(CreateChild(wnd, m_parent, 0, 0, 10, 10));
    const HWND dead = wnd.m_hWnd;
    wnd.DestroyWindow();
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(dead), nullptr);
    EXPECT_EQ(wnd.SendMessage(WM_TEST_PING, 1, 0), 0);
    EXPECT_FALSE(wnd.PostMessage(WM_TEST_PING, 1, 0));
    wnd.SetWindowText("x");
    wnd.RedrawWindow();
    EXPECT_FALSE(wnd.IsWindowVisible());
}

}  // namespace
