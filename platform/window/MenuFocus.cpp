// The window system's focus for an open menu, which comes when the X server
// answers, not when the menu opened.
//
// The first menu that opens takes the keyboard, and the server answers with
// a focus-in on the menu's window. Keys sent at once can be on their way
// before that answer: Right, which opens a submenu, then Down and Return for
// the submenu. The toolkit reads the focus-in off the connection with those
// keys but hands it on after them, and from Qt 6.8 on a menu that receives
// the focus becomes its top open menu again. The submenu, still shown, gets
// no more keys and Return chooses in the menu under it. So the menu's
// focus-in is given to the window that had the focus, which keeps it: the
// toolkit hands every key to the top open menu from there, in the order the
// menus opened, whenever the answer comes.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include <cstdint>

#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// The part of an X focus-in event that says where the focus went and why.
struct XFocusIn {
    std::uint8_t responseType;
    std::uint8_t detail;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint8_t mode;
};
constexpr std::uint8_t kXFocusIn = 9;
constexpr std::uint8_t kNotifyGrab = 1;

bool IsPopup(const QWindow* window) { return (window->flags() & Qt::WindowType_Mask) == Qt::Popup; }

class MenuFocus : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<XFocusIn*>(message);
        if ((event->responseType & 0x7F) != kXFocusIn || event->mode != kNotifyGrab)
            return false;
        auto* menu = qobject_cast<QMenu*>(QWidget::find(WId(event->event)));
        QWindow* focus = QGuiApplication::focusWindow();
        if (!menu || !menu->isVisible() || !focus || !focus->handle() || IsPopup(focus))
            return false;
        event->event = std::uint32_t(focus->winId());
        return false;
    }
};

}  // namespace

void WatchMenuFocus()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    // Never deleted with the toolkit: it takes itself out when it goes.
    static MenuFocus filter;
    qApp->installNativeEventFilter(&filter);
}

}  // namespace platform_internal
