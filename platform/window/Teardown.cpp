// The end of the toolkit's application: what the layer holds of it goes
// first, while the platform plugin it was made with is still loaded.
#include <QCoreApplication>
#include <QEvent>

#include <vector>

#include "platform/window/Window.h"

namespace platform_internal {

void EndWindows()
{
    const std::vector<HWND> tops = TopLevelWindows();
    for (HWND h : tops)
        RunGuarded([h] { DestroyHandle(h); });
    // A destroyed window's widget waits for a deferred delete, since it may
    // have been destroyed inside its own event. Outside every event and
    // loop, as here, all of them are delivered now: left to the toolkit,
    // newer releases deliver them from an exit handler, after the plugin
    // that their backing stores call into has been unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace platform_internal
