// CWnd: window timers.
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

using namespace platform_internal;

// Starts and stops timers by window handle; SetTimer ignores its third argument.
std::uintptr_t CWnd::SetTimer(std::uintptr_t id, UINT elapse, void*) { return StartTimer(m_hWnd, id, elapse); }

BOOL CWnd::KillTimer(std::uintptr_t id) { return StopTimer(m_hWnd, id); }
