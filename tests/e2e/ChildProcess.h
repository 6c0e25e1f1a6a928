// Programs that a test starts and must stop again, by their pid, also
// when the test fails halfway.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    // Starts argv[0] (searched in PATH) with extra NAME=value settings on
    // top of this process's environment. keepFd stays open in the child;
    // with errorFile its standard error goes to that file.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int keepFd = -1, const std::string& errorFile = "");
    // SIGTERM, then SIGKILL when it has not ended within the grace time.
    void Stop(int graceMs = 3000);
    bool Running();
    pid_t Pid() const { return m_pid; }
    // How the last child ended, as waitpid gives it; -1 before it has ended
    // and been reaped by Running or Stop.
    int WaitStatus() const { return m_waitStatus; }

private:
    pid_t m_pid = -1;
    int m_waitStatus = -1;
};

// The CPU time a process has used, user and system, in clock ticks
// (/proc/PID/stat); 0 when it cannot be read.
long CpuTicksOf(pid_t pid);

// Runs a command line through the shell; its exit status and output.
struct CommandResult {
    int status;
    std::string output;
};
CommandResult RunCommand(const std::string& commandLine);

// An X server of its own on a free display number (Xvfb -displayfd).
class VirtualDisplay {
public:
    bool Start(int width, int height);
    const std::string& Name() const { return m_name; }  // ":N"
    void Stop() { m_server.Stop(); }
    bool Running() { return m_server.Running(); }

private:
    ChildProcess m_server;
    std::string m_name;
};
