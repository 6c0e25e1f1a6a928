// Keys the X server sent to a window of ours that has been destroyed since:
// a box closed by a key, with the next keys typed at once, before the
// server had seen it go. The toolkit drops input for a window it no longer
// knows; on Windows those keys wait in the one queue and go to the window
// that has the focus when they are taken out. So they are addressed to the
// window that has the focus now, or to the main window.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstdint>

#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// The part of an X key event that says which window it is for.
struct XKeyEvent {
    std::uint8_t responseType;
    std::uint8_t keycode;
    std::uint16_t sequence;
    std::uint32_t time;
    std::uint32_t root;
    std::uint32_t event;
};
constexpr std::uint8_t kXKeyPress = 2;
constexpr std::uint8_t kXKeyRelease = 3;

std::uint32_t XWindowOf(const QWindow* window)
{
    return window && window->handle() ? std::uint32_t(window->winId()) : 0;
}

QWindow* KeyboardWindowNow()
{
    if (QWindow* focus = QGuiApplication::focusWindow(); XWindowOf(focus))
        return focus;
    CWnd* main = MainWindow();
    QWidget* top = main ? TopWidget(RootOf(Record(main->m_hWnd))) : nullptr;
    return top ? top->windowHandle() : nullptr;
}

class GoneWindowKeys : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<XKeyEvent*>(message);
        const std::uint8_t kind = event->responseType & 0x7F;
        if (kind != kXKeyPress && kind != kXKeyRelease)
            return false;
        if (QWidget::find(WId(event->event)))
            return false;
        if (const std::uint32_t now = XWindowOf(KeyboardWindowNow()))
            event->event = now;
        return false;
    }
};

}  // namespace

void WatchGoneWindowKeys()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    // Never deleted with the toolkit: it takes itself out when it goes.
    static GoneWindowKeys filter;
    qApp->installNativeEventFilter(&filter);
}

}  // namespace platform_internal
