// Window timers: WM_TIMER through the queue's road, until KillTimer.
#include <QTimer>

#include <map>
#include <utility>

#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

using TimerKey = std::pair<HWND, std::uintptr_t>;

// Every toolkit timer of the layer, live or waiting to be deleted.
QObject& TimerHolder()
{
    static auto* holder = new QObject;
    return *holder;
}

std::map<TimerKey, QTimer*>& Timers()
{
    static auto* timers = new std::map<TimerKey, QTimer*>;
    return *timers;
}

bool Kill(HWND hwnd, std::uintptr_t id)
{
    auto it = Timers().find(TimerKey{hwnd, id});
    if (it == Timers().end())
        return false;
    it->second->stop();
    it->second->deleteLater();
    Timers().erase(it);
    return true;
}

}  // namespace

void KillTimersOf(HWND hwnd)
{
    for (auto it = Timers().lower_bound(TimerKey{hwnd, 0}); it != Timers().end() && it->first.first == hwnd;) {
        it->second->stop();
        it->second->deleteLater();
        it = Timers().erase(it);
    }
}

int TimerObjectCount() { return int(TimerHolder().children().size()); }

// A timer asked for with id 0 gets an id of its own that no timer of the
// window has, so the id it answers is the one KillTimer and WM_TIMER use.
static std::uintptr_t FreeId(HWND hwnd)
{
    std::uintptr_t id = 1;
    for (auto it = Timers().lower_bound(TimerKey{hwnd, 1}); it != Timers().end() && it->first.first == hwnd &&
                                                             it->first.second == id;
         ++it)
        ++id;
    return id;
}

std::uintptr_t StartTimer(HWND hwnd, std::uintptr_t id, UINT elapse)
{
    if (!Record(hwnd))
        return 0;
    if (id == 0)
        id = FreeId(hwnd);
    // The same timer again (the caret's, at every keystroke) restarts it:
    // a new toolkit timer each time would pile up old ones until the
    // event loop got round to deleting them.
    if (auto it = Timers().find(TimerKey{hwnd, id}); it != Timers().end()) {
        it->second->start(int(elapse));
        return id;
    }
    auto* timer = new QTimer(&TimerHolder());
    QObject::connect(timer, &QTimer::timeout, [hwnd, id] {
        RunGuarded([hwnd, id] {
            if (!Record(hwnd)) {
                Kill(hwnd, id);
                return;
            }
            MSG msg{hwnd, WM_TIMER, id, 0, 0, {0, 0}};
            DeliverMessage(msg);
        });
    });
    timer->start(int(elapse));
    Timers()[TimerKey{hwnd, id}] = timer;
    return id;
}

bool StopTimer(HWND hwnd, std::uintptr_t id) { return Kill(hwnd, id); }

}  // namespace platform_internal
