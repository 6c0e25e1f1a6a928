// What a modal window does to its owner, as on Windows: the
// owner takes no input while it runs, gives the activation on to it, and
// has its focus back afterwards.
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <memory>
#include <vector>

#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// The dialogs that ModalOwner::Run is running, innermost last. Held as
// widgets: a dialog being destroyed is a dialog no more.
std::vector<QPointer<QWidget>>& RunningDialogs()
{
    static std::vector<QPointer<QWidget>> dialogs;
    return dialogs;
}

}  // namespace

QWidget* InnermostModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && !RunningDialogs().empty())
        modal = RunningDialogs().back();
    return modal && modal->isVisible() ? modal : nullptr;
}

namespace {

// A key kept to be handed on later: the toolkit's event lives only while
// it is delivered.
std::unique_ptr<QKeyEvent> CopyOfKey(const QKeyEvent& k)
{
    return std::make_unique<QKeyEvent>(k.type(), k.key(), k.modifiers(), k.nativeScanCode(), k.nativeVirtualKey(),
                                       k.nativeModifiers(), k.text(), k.isAutoRepeat(), ushort(k.count()));
}

// Keys typed into the owner while a dialog runs: on Windows they wait in
// the one queue and go to the window that has the focus when they are
// taken out, so a path typed right after the command lands in the dialog.
// Under X they come to the window that had the keyboard when they were
// typed, until the dialog has been mapped and given it. They are kept
// until the dialog has the keyboard, then handed to it in their order,
// before any key typed into the dialog itself: its name field, without
// the focus, would let the file list rewrite what it holds.
class KeysToDialog : public QObject {
public:
    KeysToDialog(QWidget* owner, QWidget* dialog) : m_owner(owner), m_dialog(dialog)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
        if (!key && type != QEvent::ShortcutOverride && type != QEvent::FocusIn)
            return false;
        if (m_dialog.isNull() || !receiver->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(receiver)->window();
        if (type == QEvent::FocusIn) {
            if (window == m_dialog && !m_held.empty())
                // Once the focus in hand has been given.
                QTimer::singleShot(0, this, [this] { HandOn(); });
            return false;
        }
        if (window != m_owner) {
            // A key typed into the dialog comes after those typed before.
            // It comes with the keyboard, maybe before the toolkit has
            // noted the activation.
            if (!m_handingOn)
                HandOn(true);
            return false;
        }
        // No shortcut of the owner fires; the key itself follows.
        if (type == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        m_held.push_back(CopyOfKey(*static_cast<QKeyEvent*>(e)));
        HandOn();
        return true;
    }

private:
    void HandOn(bool hasKeyboard = false)
    {
        const QScopedValueRollback<bool> handing(m_handingOn, true);
        while (m_dialog && (hasKeyboard || m_dialog->isActiveWindow()) && !m_held.empty()) {
            const std::unique_ptr<QKeyEvent> k = std::move(m_held.front());
            m_held.pop_front();
            // Where the key would go had it been typed into the dialog: an
            // open popup of its own (the name's completions) comes first.
            QWidget* target = QApplication::activePopupWidget();
            if (!target)
                target = m_dialog->focusWidget() ? m_dialog->focusWidget() : m_dialog.data();
            QCoreApplication::sendEvent(target, k.get());
        }
    }

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_dialog;
    std::deque<std::unique_ptr<QKeyEvent>> m_held;
    bool m_handingOn = false;
};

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
                if (QWidget* modal = InnermostModal()) {
                    modal->raise();
                    modal->activateWindow();
                }
            });
        return false;
    }
};

// Keys typed right after the key that closes a box or dialog: under X they
// go to its window until the server has seen it go, and the toolkit, having
// hidden it (or the dialog, having ended), drops them there. On Windows they
// wait in the one queue and go to the window that has the focus when they
// are taken out: after the command that ran the box has done its work. So
// they are kept, and handed to the owner from the event loop once it has
// its focus back; keys typed meanwhile wait behind them.
class KeysAfterClose : public QObject {
public:
    explicit KeysAfterClose(HWND owner) : QObject(QCoreApplication::instance()), m_owner(owner)
    {
        QCoreApplication::instance()->installEventFilter(this);
        Innermost().push_back(this);
    }
    ~KeysAfterClose() override { std::erase(Innermost(), this); }

    // Deletes itself, at once when no key is kept.
    void HandOnLater()
    {
        std::erase(Innermost(), this);
        if (m_held.empty()) {
            delete this;
            return;
        }
        m_closed = true;
        QMetaObject::invokeMethod(this, [this] { HandOn(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type == QEvent::Show && receiver->isWindowType())
            WatchForHide(static_cast<QWindow*>(receiver));
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !e->spontaneous() ||
            !receiver->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(receiver);
        const bool gone = !window->isVisible() || IsEndingDialogWindow(window);
        if (!m_closed && (!gone || window->type() == Qt::Popup))
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        m_held.push_back(CopyOfKey(*k));
        m_held.back()->setTimestamp(k->timestamp());
        return true;
    }

private:
    // Modal owners that run at once, innermost last: a box shown belongs to
    // the innermost.
    static std::vector<KeysAfterClose*>& Innermost()
    {
        static std::vector<KeysAfterClose*> owners;
        return owners;
    }

    // The first window shown is the box or dialog this owner runs. A box
    // that dialog shows of its own gives the keyboard back to the dialog,
    // not to the owner.
    void WatchForHide(QWindow* window)
    {
        const Qt::WindowType kind = window->type();
        if (m_boxSeen || Innermost().empty() || Innermost().back() != this || window->parent() ||
            (kind != Qt::Window && kind != Qt::Dialog && kind != Qt::Sheet))
            return;
        m_boxSeen = true;
        // Emitted before the window system is asked to hide it.
        connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
            if (!visible)
                Hiding(window);
        });
    }

    // A box that hides with the keyboard gives it to the owner first; the
    // keys the owner then gets wait until it takes input again.
    void Hiding(QWindow* box)
    {
        if (QGuiApplication::focusWindow() != box)
            return;
        m_closed = true;
        if (QWidget* top = TopWidget(Record(m_owner)))
            HandKeyboardFocusTo(top->windowHandle());
    }

    void HandOn()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        WindowRecord* rec = Record(m_owner);
        QWidget* top = rec ? TopWidget(rec) : nullptr;
        const QPointer<QWindow> target = top ? top->windowHandle() : nullptr;
        const std::vector<std::unique_ptr<QKeyEvent>> held = std::move(m_held);
        // Before the keys: one may run a box of its own.
        deleteLater();
        for (const std::unique_ptr<QKeyEvent>& k : held)
            if (target)
                QCoreApplication::sendEvent(target, k.get());
    }

    std::vector<std::unique_ptr<QKeyEvent>> m_held;
    bool m_boxSeen = false;
    HWND m_owner = nullptr;
    bool m_closed = false;  // the box is going or gone; every key waits its turn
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
    m_keysAfter = new KeysAfterClose(m_owner);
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
    if (m_keysAfter)
        static_cast<KeysAfterClose*>(m_keysAfter.data())->HandOnLater();
    // After the focus is back: on Windows the move comes after the
    // activation.
    if (Record(m_owner))
        GiveOwedPointerMove(m_owner);
}

int ModalOwner::Run(QDialog& dialog)
{
    QPointer<QDialog> guard(&dialog);
    QWidget* const widget = &dialog;
    RunningDialogs().push_back(QPointer<QWidget>(widget));
    int result = QDialog::Rejected;
    {
        const KeysToDialog keys(TopWidget(Record(m_owner)), widget);
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
        dialog.show();
        dialog.activateWindow();
        if (guard && dialog.isVisible())
            loop.exec(QEventLoop::DialogExec);
        if (guard)
            result = dialog.result();
    }
    std::erase_if(RunningDialogs(), [&](const QPointer<QWidget>& d) { return d.isNull() || d.data() == widget; });
    return result;
}

}  // namespace platform_internal
