// An action run when a scope is left: whichever way it is left, or only
// when an exception leaves it, to put back what a failed step changed
// before the failure is passed on.
#pragma once

#include <exception>
#include <utility>

enum GuardRun { GUARD_ALWAYS, GUARD_ON_THROW };

template <class Action>
class CScopeGuard {
public:
    CScopeGuard(GuardRun when, Action action)
        : m_action(std::move(action)), m_when(when), m_exceptionsBefore(std::uncaught_exceptions())
    {
    }
    CScopeGuard(const CScopeGuard&) = delete;
    CScopeGuard& operator=(const CScopeGuard&) = delete;

    // An action that throws on a normal leave passes its exception on; one
    // that throws while another exception passes ends the program, as C++
    // cannot pass on two. The program's actions only set its own state and
    // send window messages, whose failures are caught where they are sent.
    ~CScopeGuard() noexcept(false)
    {
        // Counted, not just asked: a guard made while another exception
        // passes (in a destructor, say) must not take that one for its own.
        if (m_when == GUARD_ALWAYS || std::uncaught_exceptions() > m_exceptionsBefore)
            m_action();
    }

private:
    Action m_action;
    GuardRun m_when;
    int m_exceptionsBefore;
};
