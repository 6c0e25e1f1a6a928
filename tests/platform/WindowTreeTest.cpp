// The checks of the window tree: a structure the layer would go on to act
// on in a broken state stops the program where it breaks instead.
#include <gtest/gtest.h>

#include "TestWindows.h"
#include "platform/public/CWnd.h"

namespace {

// Makes a child of itself while its record is going: the child would be
// left with a parent that no longer exists.
class ChildOnNcDestroyWnd : public CWnd {
public:
    CWnd m_late;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCDESTROY)
            m_late.Create(nullptr, "", WS_VISIBLE, RECT{0, 0, 10, 10}, this, 1);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(WindowTree, AChildMadeWhileItsParentsRecordGoesStopsTheLayer)
{
#if !VARNEL_ASSERTIONS
    GTEST_SKIP() << "built without VARNEL_ASSERTIONS: the layer's checks are not compiled in";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ChildOnNcDestroyWnd top;
            if (CreateTopLevel(top, 10, 10, 120, 80))
                top.DestroyWindow();
        },
        "internal check failed: rec->children.empty\\(\\)");
#endif
}

}  // namespace
