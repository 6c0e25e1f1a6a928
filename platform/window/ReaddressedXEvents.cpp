// X events that the toolkit would hand to the wrong window, or to none, given
// another window before it dispatches them.
//
// The focus for an open menu comes when the X server answers, not when the
// menu opened. The first menu that opens takes the keyboard, and the server
// answers with a focus-in on the menu's window. Keys sent at once can be on
// their way before that answer: Right, which opens a submenu, then Down and
// Return for the submenu. The toolkit reads the focus-in off the connection
// with those keys but hands it on after them, and from Qt 6.8 on a menu
// that receives the focus becomes its top open menu again. The submenu,
// still shown, gets no more keys and Return chooses in the menu under it.
// So the menu's focus-in is given to the window that had the focus, which
// keeps it: the toolkit hands every key to the top open menu from there, in
// the order the menus opened, whenever the answer comes.
//
// Keys sent to a window of ours that has been destroyed since: a box closed
// by a key, with the next keys typed at once, before the server had seen it
// go. The toolkit drops input for a window it no longer knows; on Windows
// those keys wait in the one queue and go to the window that has the focus
// when they are taken out. The server sends us keys only for our own
// windows, so they are given to the window that has the focus now, or to
// the main window.
//
// A box that closes while it has the keyboard gives it to its owner first
// (HandKeyboardFocusTo), as Windows activates the owner before it hides the
// box. Hidden with the keyboard, the box's window would have the server
// give the focus to its parent: the root, whose keys go to the window under
// the pointer, or a window manager's frame, whose keys reach no one until
// the manager has chosen another window.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include <cstdint>

#include <xcb/xcb.h>

#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// The parts of X events that say which window they are for.
struct XFocusIn {
    std::uint8_t responseType;
    std::uint8_t detail;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint8_t mode;
};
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
constexpr std::uint8_t kXButtonPress = 4;
constexpr std::uint8_t kXButtonRelease = 5;
constexpr std::uint8_t kXFocusIn = 9;
constexpr std::uint8_t kNotifyGrab = 1;

std::uint32_t XWindowOf(const QWindow* window)
{
    return window && window->handle() ? std::uint32_t(window->winId()) : 0;
}

void ReaddressMenuFocus(XFocusIn* event)
{
    if (event->mode != kNotifyGrab)
        return;
    auto* menu = qobject_cast<QMenu*>(QWidget::find(WId(event->event)));
    QWindow* focus = QGuiApplication::focusWindow();
    if (menu && menu->isVisible() && XWindowOf(focus) && focus->type() != Qt::Popup)
        event->event = XWindowOf(focus);
}

void ReaddressKeyOfAGoneWindow(XKeyEvent* event)
{
    if (QWidget::find(WId(event->event)))
        return;
    QWindow* now = QGuiApplication::focusWindow();
    if (!XWindowOf(now)) {
        QWidget* main = OwnerWidgetOf(nullptr);
        now = main ? main->windowHandle() : nullptr;
    }
    if (const std::uint32_t window = XWindowOf(now))
        event->event = window;
}

// The server's time of the last key or button: a focus given with an
// earlier time than the last change of focus is refused, and the user's
// input is what closes a box.
std::uint32_t g_lastInputTime = 0;

class ReaddressedXEvents : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        switch (static_cast<const XFocusIn*>(message)->responseType & 0x7F) {
        case kXFocusIn: ReaddressMenuFocus(static_cast<XFocusIn*>(message)); break;
        case kXKeyPress:
        case kXKeyRelease:
            g_lastInputTime = static_cast<const XKeyEvent*>(message)->time;
            ReaddressKeyOfAGoneWindow(static_cast<XKeyEvent*>(message));
            break;
        case kXButtonPress:
        case kXButtonRelease: g_lastInputTime = static_cast<const XKeyEvent*>(message)->time; break;
        default: break;
        }
        return false;
    }
};

}  // namespace

void HandKeyboardFocusTo(QWindow* window)
{
    auto* x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // A window the server does not show cannot take the focus.
    if (!x || !x->connection() || !window || !window->isVisible() || !window->handle() ||
        (window->windowStates() & Qt::WindowMinimized))
        return;
    // Not flushed: the hide that follows goes in the same write, after it.
    xcb_set_input_focus(x->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()),
                        g_lastInputTime ? g_lastInputTime : XCB_CURRENT_TIME);
}

void WatchReaddressedXEvents()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    // Never deleted with the toolkit: it takes itself out when it goes.
    static ReaddressedXEvents filter;
    qApp->installNativeEventFilter(&filter);
}

}  // namespace platform_internal
