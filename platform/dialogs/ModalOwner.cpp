// What a modal window does to its owner, as on Windows: the
// owner takes no input while it runs, gives the activation on to it, and
// has its focus back afterwards.
#include "platform/dialogs/ModalBoxes.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "platform/window/Layer.h"

namespace platform_internal {

namespace {

// The toolkit keeps the input from a window under a modal one, but lets a
// window manager activate it, and the keys then reach no one.
class ActivationToModal : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate)
            // Once the activation in hand is over.
            QTimer::singleShot(0, this, [] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    modal->raise();
                    modal->activateWindow();
                }
            });
        return false;
    }
};

}  // namespace

ModalOwner::ModalOwner(HWND owner) : ModalOwner(owner, FocusWindow()) {}

ModalOwner::ModalOwner(HWND owner, HWND focus) : m_focus(focus)
{
    WindowRecord* rec = RootOf(Record(owner));
    if (!rec)
        return;
    m_owner = rec->handle;
    if (rec->Enabled()) {
        EnableHandle(m_owner, false);
        m_disabled = true;
    }
    if (QWidget* widget = TopWidget(rec)) {
        m_watch = new ActivationToModal(widget);
        widget->installEventFilter(m_watch);
    }
}

ModalOwner::~ModalOwner()
{
    delete m_watch.data();
    if (Record(m_owner)) {
        if (m_disabled)
            EnableHandle(m_owner, true);
        ReactivateTopLevel(m_owner);
    }
    if (Record(m_focus))
        SetFocusWindow(m_focus);
}

}  // namespace platform_internal
