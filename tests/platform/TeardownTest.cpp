// The end of the toolkit: the widget of a destroyed window waits for a
// deferred delete, and is deleted while the application and its platform
// plugin are still there, not by an exit handler after them (where newer
// toolkit releases deliver what is left, and crash).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <functional>

#include "TestWindows.h"
#include "platform/public/CWnd.h"
#include "platform/testing/PlatformTesting.h"

namespace {

// Exit codes of the process that ends its toolkit.
enum : int { kDeletedInTime = 0, kNeverDeleted = 1, kDeletedTooLate = 2, kNotDestroyed = 3, kNoWindow = 4 };

// In a process of its own, since the rest of the suite needs the toolkit.
[[noreturn]] void DestroyThenEndToolkit(const std::function<void(CWnd&)>& destroy)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    CWnd wnd;
    if (!CreateTopLevel(wnd, 10, 10, 200, 100))
        std::exit(kNoWindow);
    platform_testing::ProcessEvents();
    QWidget* widget = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            widget = w;
    if (!widget)
        std::exit(kNoWindow);
    bool deleted = false;
    bool toolkitThere = false;
    QObject::connect(widget, &QObject::destroyed, [&] {
        deleted = true;
        toolkitThere = QCoreApplication::instance() && QGuiApplication::primaryScreen();
    });
    destroy(wnd);
    if (wnd.m_hWnd)
        std::exit(kNotDestroyed);
    platform_testing::EndApplication();
    std::exit(!deleted ? kNeverDeleted : toolkitThere ? kDeletedInTime : kDeletedTooLate);
}

TEST(Teardown, TheWidgetOfADestroyedWindowGoesBeforeTheToolkit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(CWnd&)> destroy;
    };
    const Case cases[] = {
        {"DestroyWindow from outside any event", [](CWnd& w) { w.DestroyWindow(); }},
        // Destroyed inside its own widget's event: the delete has to wait.
        {"its close box", [](CWnd& w) { platform_testing::CloseWindow(&w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(DestroyThenEndToolkit(c.destroy), testing::ExitedWithCode(kDeletedInTime), "");
    }
}

}  // namespace
