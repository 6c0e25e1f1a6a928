// The one road into window procedures, the posted-message queue and the
// coalesced paint pass, both driven by the toolkit's event loop.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdint>
#include <deque>
#include <exception>

#include "platform/public/CException.h"
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// The messages being handled, innermost first: each frame lives on the
// C++ stack of its CallWindow, so entering a procedure costs two stores.
struct Frame {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const Frame* outer;
};

const Frame* g_innermost = nullptr;
struct Posted {
    MSG msg;
    std::uint64_t serial;
};
std::deque<Posted> g_queue;
std::uint64_t g_nextSerial = 0;
bool g_drainPending = false;
bool g_paintPending = false;

const QEvent::Type kDrainEvent = QEvent::Type(QEvent::User + 0x561);
const QEvent::Type kPaintEvent = QEvent::Type(QEvent::User + 0x562);

void ReportUnknownFailure()
{
    // Not one of the layer's exceptions: the standard box with the
    // generic description, so nothing crosses into the toolkit.
    CException().ReportError();
}

void DrainQueue()
{
    g_drainPending = false;
    // Messages posted while these run wait for the next turn. Each is taken
    // off the queue only when its turn comes: a handler that runs a modal
    // loop lets that loop deliver the rest in their order, before anything
    // the handler posted itself.
    const std::uint64_t end = g_nextSerial;
    while (!g_queue.empty() && g_queue.front().serial < end) {
        MSG msg = g_queue.front().msg;
        g_queue.pop_front();
        RunGuarded([&msg] { DeliverMessage(msg); });
    }
}

class Pump : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == kDrainEvent) {
            DrainQueue();
            return true;
        }
        if (e->type() == kPaintEvent) {
            g_paintPending = false;
            RunGuarded([] { PaintPass(); });
            return true;
        }
        return QObject::event(e);
    }
};

Pump* ThePump()
{
    static Pump* pump = nullptr;
    if (!pump && QCoreApplication::instance())
        pump = new Pump;
    return pump;
}

// What a handler let out, from inside a catch block: a CException reports
// itself; anything else (a std::exception, or a thrown value of any type)
// would otherwise unwind into the toolkit's event loop.
void ReportEscaped()
{
    try {
        throw;
    } catch (CException& e) {
        e.ReportError();
    } catch (...) {
        ReportUnknownFailure();
    }
}

}  // namespace

LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return 0;
    const Frame frame{hwnd, message, wParam, lParam, g_innermost};
    g_innermost = &frame;
    struct Pop {
        const Frame* outer;
        ~Pop() { g_innermost = outer; }
    } pop{frame.outer};
    try {
        if (CWnd* wnd = rec->wnd)
            return wnd->WindowProc(message, wParam, lParam);
        return rec->proc ? rec->proc(hwnd, message, wParam, lParam) : 0;
    } catch (...) {
        ReportEscaped();
    }
    return 0;
}

void RunGuarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        ReportEscaped();
    }
}

bool CurrentMessage(HWND hwnd, MSG* msg)
{
    for (const Frame* f = g_innermost; f; f = f->outer) {
        if (f->hwnd == hwnd) {
            *msg = MSG{f->hwnd, f->message, f->wParam, f->lParam, 0, {0, 0}};
            return true;
        }
    }
    return false;
}

bool DeliverMessage(MSG& msg)
{
    for (WindowRecord* r = Record(msg.hwnd); r;) {
        HWND h = r->handle;
        if (r->wnd && r->wnd->PreTranslateMessage(&msg))
            return false;
        r = Record(h);
        r = r ? r->parent : nullptr;
    }
    if (!Record(msg.hwnd))
        return false;
    CallWindow(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    return true;
}

void PostToQueue(const MSG& msg)
{
    g_queue.push_back(Posted{msg, g_nextSerial++});
    if (!g_drainPending && ThePump()) {
        g_drainPending = true;
        QCoreApplication::postEvent(ThePump(), new QEvent(kDrainEvent));
    }
}

bool QueueIsEmpty() { return g_queue.empty(); }

void SchedulePaintPass()
{
    if (!g_paintPending && ThePump()) {
        g_paintPending = true;
        QCoreApplication::postEvent(ThePump(), new QEvent(kPaintEvent), Qt::LowEventPriority);
    }
}

bool PaintPassPending() { return g_paintPending; }

}  // namespace platform_internal
