/*
 * Builds the desktop in the order its parts depend on each other: display, session bus,
 * accessibility launcher, then the accessibility bus that the launcher brings up. The session bus
 * reports its address through a pipe, and the commands sent to that bus carry it. A step that
 * fails goes through Fail, which keeps the reason and calls Stop, so a half-built desktop is taken
 * down again. Stop first asks the buses for the pids of services they started, since a stopped bus
 * can no longer answer. A forked watcher covers the case that Stop never runs.
 */
#include "ReaderDesktop.h"

#include <poll.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr const char* LAUNCHER = "/usr/libexec/at-spi-bus-launcher";

bool OnPath(const std::string& program)
{
    return RunCommand("command -v " + program + " >/dev/null").status == 0;
}

// A line that a child writes to a pipe, within the time.
std::string ReadLine(int fd, int timeoutMs)
{
    // Reads byte by byte, so nothing after the newline is taken from the pipe. Polling in slices
    // of 100 ms lets the loop notice the deadline; a time-out or a closed pipe returns what has
    // arrived so far, possibly nothing.
    std::string line;
    pollfd p{fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

// The pid of the process that owns a name on a bus; 0 when none does.
pid_t OwnerPid(const std::string& onBus, const std::string& name)
{
    const CommandResult r = RunCommand(onBus + " --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                                               "org.freedesktop.DBus.GetConnectionUnixProcessID string:" + name);
    // The reply holds the pid as in "uint32 4711"; the 7 skips the word and its space, and stol
    // stops after the digits.
    const std::size_t at = r.output.find("uint32 ");
    return r.status == 0 && at != std::string::npos ? pid_t(std::stol(r.output.substr(at + 7))) : 0;
}

// A process the buses started for us, which is no child of ours.
void StopStranger(pid_t pid)
{
    // 0 is OwnerPid's answer for no owner, and kill would take it as our whole process group.
    if (pid <= 0 || kill(pid, SIGTERM) != 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGKILL);
}

// The processes whose parent is that one, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return children;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // The name in parentheses may itself hold spaces or a ')', so the last one counts. In "812
        // (dbus-daemon) S 640" the parent's pid begins 4 characters after it. A process that ended
        // meanwhile gives an empty line and is passed over.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 >= line.size())
            continue;
        // After the name: the state, then the parent's pid.
        if (std::strtol(line.c_str() + close + 4, nullptr, 10) == parent)
            children.push_back(pid_t(pid));
    }
    closedir(proc);
    return children;
}

}  // namespace

void ReaderDesktop::WatchOver(const std::vector<pid_t>& processes)
{
    int fds[2];
    // O_CLOEXEC keeps the write end out of programs started later; a copy held there would keep
    // the watcher's read from ending.
    if (processes.empty() || pipe2(fds, O_CLOEXEC) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        // Not tied to our death by a signal: the end of the pipe, when the
        // last writer (we) is gone, is what it waits for.
        close(fds[1]);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != fds[0])
                close(fd);
        char c;
        while (read(fds[0], &c, 1) > 0) {
        }
        for (pid_t p : processes)
            kill(p, SIGTERM);
        // _exit skips the exit handlers and static destructors that the fork copied from the test
        // process.
        _exit(0);
    }
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return;
    }
    m_watchFd = fds[1];
    m_watcher = pid;
}

void ReaderDesktop::EndWatch()
{
    // Closing our write end makes the watcher signal its processes and exit, so it has to come
    // before waitpid, which would otherwise wait for ever. With both fields back at -1 a second
    // call does nothing.
    if (m_watchFd >= 0)
        close(m_watchFd);
    m_watchFd = -1;
    if (m_watcher > 0)
        waitpid(m_watcher, nullptr, 0);
    m_watcher = -1;
}

bool ReaderDesktop::Fail(const std::string& why)
{
    m_missing = why;
    Stop();
    return false;
}

std::vector<std::string> ReaderDesktop::Environment() const
{
    return {"DISPLAY=" + m_displayName, "DBUS_SESSION_BUS_ADDRESS=" + m_busAddress};
}

bool ReaderDesktop::Start(const std::string& display)
{
    for (const char* program : {"Xvfb", "dbus-daemon", "dbus-send"})
        if (!OnPath(program))
            return Fail(std::string(program) + " is not installed (scripts/setup installs it)");
    if (!std::filesystem::exists(LAUNCHER))
        return Fail(std::string(LAUNCHER) + " is missing: at-spi2-core is not installed");
    m_displayName = display;
    if (m_displayName.empty()) {
        if (!m_display.Start(1280, 1024))
            return Fail("Xvfb did not start");
        m_displayName = m_display.Name();
    }

    int fds[2];
    if (pipe(fds) != 0)
        return Fail("no pipe");
    const bool started = m_sessionBus.Start(
        {"dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(fds[1])}, {}, fds[1]);
    // With our copy closed, a daemon that dies early ends ReadLine at once instead of after 10 s.
    close(fds[1]);
    m_busAddress = started ? ReadLine(fds[0], 10000) : "";
    close(fds[0]);
    if (m_busAddress.empty())
        return Fail("the session bus did not start");

    const std::vector<std::string> env = Environment();
    if (!m_launcher.Start({LAUNCHER, "--launch-immediately"}, env))
        return Fail("the accessibility bus launcher did not start");
    const std::string onBus = "DISPLAY=" + m_displayName + " DBUS_SESSION_BUS_ADDRESS='" + m_busAddress + "' ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool up = false;
    while (!up && std::chrono::steady_clock::now() < deadline) {
        // NameHasOwner is answered by the bus itself and starts no service, so this waits for the
        // launcher started above.
        const CommandResult owner = RunCommand(
            onBus + "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                    "org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus");
        up = owner.status == 0 && owner.output.find("boolean true") != std::string::npos;
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!up)
        return Fail("the accessibility bus did not come up");
    // A snapshot, so it has to come after the wait: children the launcher starts later are not
    // watched.
    WatchOver(ChildrenOf(m_launcher.Pid()));
    // What the desktop's accessibility switch does.
    const CommandResult enable = RunCommand(
        onBus + "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true");
    if (enable.status != 0)
        return Fail("accessibility could not be switched on: " + enable.output);
    return true;
}

void ReaderDesktop::Stop()
{
    // The buses start the registry and the settings service on demand;
    // they are ours to stop too, by the pids the buses know them by.
    std::vector<pid_t> started;
    if (m_sessionBus.Running()) {
        const std::string session = "DBUS_SESSION_BUS_ADDRESS='" + m_busAddress + "' dbus-send --session";
        // Asked only while the launcher runs: the question would start one.
        const CommandResult a11y =
            m_launcher.Running()
                ? RunCommand(session + " --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress")
                : CommandResult{1, {}};
        const std::size_t q = a11y.output.find('"');
        if (a11y.status == 0 && q != std::string::npos) {
            const std::string address = a11y.output.substr(q + 1, a11y.output.find('"', q + 1) - q - 1);
            started.push_back(OwnerPid("dbus-send --bus='" + address + "'", "org.a11y.atspi.Registry"));
        }
        started.push_back(OwnerPid(session, "ca.desrt.dconf"));
    }
    EndWatch();
    m_launcher.Stop();
    m_sessionBus.Stop();
    // With the buses gone, nothing can start these services again on demand.
    for (pid_t pid : started)
        StopStranger(pid);
    m_display.Stop();
}
