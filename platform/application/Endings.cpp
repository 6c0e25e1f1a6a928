#include "platform/application/Endings.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/dialogs/Dialogs.h"
#include "platform/files/Files.h"
#include "platform/public/CWinApp.h"
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The self-pipe: the handler only writes the signal's number into it; the
// event loop reads it and does the work.
int g_wake[2] = {-1, -1};
bool g_handled[NSIG] = {};
bool g_ending = false;

extern "C" void OnEndingSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!::write(g_wake[1], &number, 1);
    errno = saved;
}

// From now on each of these signals does what it does to a program that
// does not handle it, at once, whatever the program is doing (waiting for
// the disk included).
void LetSignalsEndAtOnce()
{
    for (int signal : kEndingSignals)
        if (g_handled[signal])
            std::signal(signal, SIG_DFL);
}

void EndAtOnce(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The boxes answer as their Escape would (No where there is only Yes and
// No, Cancel, or OK), the dialogs of the layer get their close box, the
// innermost first, and last the main window gets its close box. The modal
// loops then return in their order, and the main window's ends the run.
void CloseEverything()
{
    // A menu that is open would keep its own loop running.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
    std::vector<HWND> dialogs = ModalDialogWindows();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        CallWindow(*it, WM_SYSCOMMAND, SC_CLOSE, 0);
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && std::find(dialogs.begin(), dialogs.end(), main->m_hWnd) == dialogs.end())
        CallWindow(main->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void BeginEnding()
{
    if (g_ending)
        return;
    g_ending = true;
    LetSignalsEndAtOnce();
    RunGuarded(CloseEverything);
}

void OnWake()
{
    unsigned char numbers[64];
    ssize_t n;
    while ((n = ::read(g_wake[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            // A second signal that came before the first was taken here.
            if (g_ending)
                EndAtOnce(numbers[i]);
            BeginEnding();
        }
    }
}

// The part of an X event that says which window was destroyed.
struct XDestroyNotify {
    std::uint8_t responseType;
    std::uint8_t pad;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};
constexpr std::uint8_t kXDestroyNotify = 17;

// The toolkit does nothing when another client destroys one of its
// windows: the program would run on with no window, holding its file. A
// window the toolkit destroys itself has no handle any more by the time
// the event comes, so it is not mistaken for one.
class DestroyWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || g_ending)
            return false;
        const auto* event = static_cast<const XDestroyNotify*>(message);
        if ((event->responseType & 0x7F) != kXDestroyNotify)
            return false;
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->handle() && std::uint32_t(window->winId()) == event->window) {
                // Not from inside the toolkit's own handling of the event.
                QMetaObject::invokeMethod(qApp, [] { BeginEnding(); }, Qt::QueuedConnection);
                break;
            }
        return false;
    }
};

void WaitForFilesLeftOpen() { platform_files::CloseFilesLeftOpen(); }

}  // namespace

void StartEndings()
{
    static bool started = false;
    if (started || !qApp)
        return;
    started = true;

    // Whoever ends the process with a file still open (the toolkit, when the
    // display goes, calls exit) waits for its bytes.
    std::atexit(WaitForFilesLeftOpen);
    // Never deleted with the toolkit: it takes itself out when it goes.
    static DestroyWatch destroyWatch;
    qApp->installNativeEventFilter(&destroyWatch);

    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { OnWake(); });
    for (int signal : kEndingSignals) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        // The same signal again ends the process at once, even before the
        // event loop has taken the first.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        g_handled[signal] = ::sigaction(signal, &action, nullptr) == 0;
    }
}

}  // namespace platform_internal
