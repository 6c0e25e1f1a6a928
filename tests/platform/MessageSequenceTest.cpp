// What a window procedure receives, step by step, against short expected
// lists; the record is cleared between steps.
#include <gtest/gtest.h>

#include "TestWindows.h"
#include <cstring>
#include <new>
#include "platform/testing/PlatformTesting.h"

using namespace platform_testing;

namespace {

using Seq = std::vector<UINT>;

// Notes its WM_DESTROY and WM_NCDESTROY, under its name, in a shared order.
struct DestroyLogger : RecordingWnd {
    char name = '?';
    std::vector<std::pair<char, UINT>>* order = nullptr;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_DESTROY || m == WM_NCDESTROY)
            order->push_back({name, m});
        return RecordingWnd::WindowProc(m, w, l);
    }
};

class SequenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateTopLevel(m_top, 10, 10, 200, 100));
        ProcessEvents();
    }
    // Everything but the mouse and the focus, which a window manager may add.
    static Seq Core(const RecordingWnd& w)
    {
        Seq out;
        for (const Received& r : w.m_log)
            if (r.message != WM_MOUSEMOVE && r.message != WM_SETFOCUS && r.message != WM_KILLFOCUS)
                out.push_back(r.message);
        return out;
    }
    RecordingWnd m_top;
};

TEST_F(SequenceTest, CreateThenFirstPaint)
{
    ColourWnd child;
    ASSERT_TRUE(CreateChild(child, m_top, 0, 0, 10, 10));
    EXPECT_EQ(Core(child), (Seq{WM_CREATE}));
    child.Clear();
    ProcessEvents();
    EXPECT_EQ(Core(child), (Seq{WM_PAINT, WM_ERASEBKGND}));
    child.Clear();
    ProcessEvents();
    EXPECT_EQ(Core(child), Seq{});
}

TEST_F(SequenceTest, HiddenAtCreationPaintsWhenShown)
{
    ColourWnd child;
    ASSERT_TRUE(CreateChild(child, m_top, 0, 0, 10, 10, 0));
    ProcessEvents();
    EXPECT_EQ(Core(child), (Seq{WM_CREATE}));
    child.Clear();
    child.ShowWindow(SW_SHOW);
    ProcessEvents();
    EXPECT_EQ(Core(child), (Seq{WM_SHOWWINDOW, WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(SequenceTest, InvalidationsCoalesceIntoOnePaint)
{
    ColourWnd child;
    ASSERT_TRUE(CreateChild(child, m_top, 0, 0, 10, 10));
    ProcessEvents();
    child.Clear();
    child.InvalidateRect(nullptr, FALSE);
    child.InvalidateRect(nullptr, FALSE);
    ProcessEvents();
    EXPECT_EQ(Core(child), (Seq{WM_PAINT}));
    child.Clear();
    child.InvalidateRect(nullptr, TRUE);
    child.InvalidateRect(nullptr, FALSE);
    ProcessEvents();
    EXPECT_EQ(Core(child), (Seq{WM_PAINT, WM_ERASEBKGND}));
}

// As on Windows: the erase is sent by BeginPaint, inside the
// paint, with the paint's own device context; a window whose procedure
// leaves WM_PAINT to the default handling is erased by it just the same.
TEST_F(SequenceTest, TheEraseComesFromBeginPaintInsideThePaint)
{
    struct Nesting : RecordingWnd {
        bool inPaint = false;
        bool erasedInsidePaint = false;
        WPARAM paintDc = 0;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
        {
            if (m == WM_ERASEBKGND)
                erasedInsidePaint = inPaint;
            if (m != WM_PAINT)
                return RecordingWnd::WindowProc(m, w, l);
            m_log.push_back({m, w, l});
            inPaint = true;
            {
                CPaintDC dc(this);
                paintDc = WPARAM(dc.m_hDC);
            }
            inPaint = false;
            return 0;
        }
    };
    Nesting child;
    RecordingWnd plain;  // no WM_PAINT handler of its own
    ASSERT_TRUE(CreateChild(child, m_top, 0, 0, 10, 10));
    ASSERT_TRUE(CreateChild(plain, m_top, 20, 0, 10, 10));
    ProcessEvents();
    child.Clear();
    plain.Clear();
    child.InvalidateRect(nullptr, TRUE);
    plain.InvalidateRect(nullptr, TRUE);
    ProcessEvents();
    EXPECT_EQ(Core(child), (Seq{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_TRUE(child.erasedInsidePaint);
    ASSERT_NE(child.Last(WM_ERASEBKGND), nullptr);
    EXPECT_EQ(child.Last(WM_ERASEBKGND)->wParam, child.paintDc);
    EXPECT_EQ(Core(plain), (Seq{WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(SequenceTest, RecolourThenImmediateTextPaintsOnceWithoutErase)
{
    // As a label's SetColors then SetText: the pending erase is suppressed,
    // the paint runs inside the call, and the next turn has nothing left.
    ColourWnd child;
    ASSERT_TRUE(CreateChild(child, m_top, 0, 0, 10, 10));
    ProcessEvents();
    child.Clear();
    child.InvalidateRect(nullptr, TRUE);
    child.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    EXPECT_EQ(Core(child), (Seq{WM_PAINT}));
    ProcessEvents();
    EXPECT_EQ(Core(child), (Seq{WM_PAINT}));
}

TEST_F(SequenceTest, UpdateNowOfAValidWindowWithoutInvalidatePaintsNothing)
{
    ColourWnd child;
    ASSERT_TRUE(CreateChild(child, m_top, 0, 0, 10, 10));
    ProcessEvents();
    child.Clear();
    child.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_EQ(Core(child), Seq{});
}

TEST_F(SequenceTest, DestroyParentFirstThenChildrenAndNcDestroyLast)
{
    std::vector<std::pair<char, UINT>> order;
    DestroyLogger parent, child;
    parent.name = 'p';
    child.name = 'c';
    parent.order = child.order = &order;
    ASSERT_TRUE(CreateChild(parent, m_top, 0, 0, 50, 50));
    ASSERT_TRUE(CreateChild(child, parent, 0, 0, 10, 10));
    parent.DestroyWindow();
    EXPECT_EQ(order, (std::vector<std::pair<char, UINT>>{
                         {'p', WM_DESTROY}, {'c', WM_DESTROY}, {'c', WM_NCDESTROY}, {'p', WM_NCDESTROY}}));
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(parent.m_hWnd, nullptr);
}

// Every WM_DESTROY of the tree, parents before children and siblings in
// their order, comes before the first WM_NCDESTROY, which goes to children
// before their parents.
TEST_F(SequenceTest, DestroyReachesTheWholeTreeBeforeAnyNcDestroy)
{
    std::vector<std::pair<char, UINT>> order;
    DestroyLogger p, a, a1, b, b1;
    const std::pair<DestroyLogger*, char> names[] = {{&p, 'p'}, {&a, 'a'}, {&a1, '1'}, {&b, 'b'}, {&b1, '2'}};
    for (auto [w, n] : names) {
        w->name = n;
        w->order = &order;
    }
    ASSERT_TRUE(CreateChild(p, m_top, 0, 0, 80, 80));
    ASSERT_TRUE(CreateChild(a, p, 0, 0, 30, 30));
    ASSERT_TRUE(CreateChild(a1, a, 0, 0, 10, 10));
    ASSERT_TRUE(CreateChild(b, p, 40, 0, 30, 30));
    ASSERT_TRUE(CreateChild(b1, b, 0, 0, 10, 10));
    p.DestroyWindow();
    EXPECT_EQ(order, (std::vector<std::pair<char, UINT>>{{'p', WM_DESTROY},
                                                         {'a', WM_DESTROY},
                                                         {'1', WM_DESTROY},
                                                         {'b', WM_DESTROY},
                                                         {'2', WM_DESTROY},
                                                         {'1', WM_NCDESTROY},
                                                         {'a', WM_NCDESTROY},
                                                         {'2', WM_NCDESTROY},
                                                         {'b', WM_NCDESTROY},
                                                         {'p', WM_NCDESTROY}}));
    for (auto [w, n] : names)
        EXPECT_EQ(w->m_hWnd, nullptr) << n;
}

// A window object that ends itself in its WM_DESTROY or WM_NCDESTROY handler
// (as a self-deleting window does): the layer must not touch it afterwards.
// The object lives in storage of its own that is scribbled over once it is
// gone, so a late write or call through it shows.
TEST_F(SequenceTest, AnObjectEndedByItsOwnDestroyHandlerIsNotTouchedAgain)
{
    struct SelfEnding : RecordingWnd {
        UINT endOn = 0;
        unsigned char* storage = nullptr;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
        {
            const LRESULT r = RecordingWnd::WindowProc(m, w, l);
            if (m == endOn) {
                unsigned char* bytes = storage;
                this->~SelfEnding();
                std::memset(bytes, 0x5A, sizeof(SelfEnding));
            }
            return r;
        }
    };
    for (UINT endOn : {UINT(WM_DESTROY), UINT(WM_NCDESTROY)}) {
        alignas(SelfEnding) unsigned char storage[sizeof(SelfEnding)];
        auto* wnd = new (storage) SelfEnding;
        wnd->endOn = endOn;
        wnd->storage = storage;
        ColourWnd child;
        ASSERT_TRUE(CreateChild(*wnd, m_top, 0, 0, 50, 50));
        ASSERT_TRUE(CreateChild(child, *wnd, 0, 0, 10, 10));
        const HWND hwnd = wnd->m_hWnd;
        EXPECT_TRUE(wnd->DestroyWindow());
        EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
        EXPECT_EQ(child.m_hWnd, nullptr);
        bool untouched = true;
        for (unsigned char b : storage)
            untouched = untouched && b == 0x5A;
        EXPECT_TRUE(untouched) << "written to after its end, ending on " << endOn;
    }
}

TEST_F(SequenceTest, EnableShowMoveAndText)
{
    RecordingWnd child;
    ASSERT_TRUE(CreateChild(child, m_top, 0, 0, 10, 10));
    ProcessEvents();
    child.Clear();
    child.EnableWindow(FALSE);
    child.EnableWindow(FALSE);  // no change, no message
    EXPECT_EQ(Core(child), (Seq{WM_ENABLE}));
    EXPECT_EQ(child.Last(WM_ENABLE)->wParam, WPARAM(FALSE));
    child.Clear();
    child.MoveWindow(5, 6, 20, 10);
    EXPECT_EQ(Core(child), (Seq{WM_MOVE, WM_SIZE}));
    EXPECT_EQ(child.Last(WM_SIZE)->lParam, MAKELPARAM(20, 10));
    child.Clear();
    child.MoveWindow(5, 6, 20, 10);
    EXPECT_EQ(Core(child), Seq{});
    child.SetWindowText("abc");
    child.ShowWindow(SW_HIDE);
    EXPECT_EQ(Core(child), (Seq{WM_SETTEXT, WM_SHOWWINDOW}));
    EXPECT_FALSE(child.IsWindowVisible());
}

TEST_F(SequenceTest, HidingAChildRepaintsTheParentUnderIt)
{
    ColourWnd parent(RGB(0, 0, 255));
    ASSERT_TRUE(CreateChild(parent, m_top, 0, 0, 50, 50));
    ColourWnd cover(RGB(255, 0, 0));
    ASSERT_TRUE(CreateChild(cover, parent, 10, 10, 10, 10));
    ProcessEvents();
    EXPECT_EQ(Pixel(&m_top, 15, 15), RGB(255, 0, 0));
    parent.Clear();
    cover.ShowWindow(SW_HIDE);
    ProcessEvents();
    EXPECT_EQ(Core(parent), (Seq{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(Pixel(&m_top, 15, 15), RGB(0, 0, 255));
}

}  // namespace
