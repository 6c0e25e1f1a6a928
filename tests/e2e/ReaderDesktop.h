// A desktop where a screen reader could listen, for the tests that need
// the toolkit's accessibility bridge active: an X server (Xvfb), a session
// bus and the accessibility bus with its registry (at-spi2-core), with
// accessibility switched on as a desktop's setting does. Everything it
// starts it stops again by pid.
#pragma once

#include <string>
#include <vector>

#include "ChildProcess.h"

class ReaderDesktop {
public:
    ReaderDesktop() = default;
    ReaderDesktop(const ReaderDesktop&) = delete;
    ReaderDesktop& operator=(const ReaderDesktop&) = delete;
    ~ReaderDesktop() { Stop(); }

    // False, with the reason in Missing(), when the machine lacks a part
    // or a part did not come up. With a display name it joins that X
    // server instead of starting one.
    bool Start(const std::string& display = "");
    void Stop();
    const std::string& Missing() const { return m_missing; }

    const std::string& Display() const { return m_displayName; }
    const std::string& SessionBus() const { return m_busAddress; }
    // DISPLAY and DBUS_SESSION_BUS_ADDRESS settings for a program.
    std::vector<std::string> Environment() const;

private:
    bool Fail(const std::string& why);
    // The bus the launcher starts is no child of ours, and would outlive
    // a test killed at its time limit: a watcher of our own ends it once
    // we end or stop, however that happens.
    void WatchOver(const std::vector<pid_t>& processes);
    void EndWatch();

    VirtualDisplay m_display;
    ChildProcess m_sessionBus;
    ChildProcess m_launcher;
    std::string m_displayName;
    std::string m_busAddress;
    std::string m_missing;
    int m_watchFd = -1;
    pid_t m_watcher = -1;
};
