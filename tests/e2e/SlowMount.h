// The slow pass-through file system (varnel_slowfs) mounted over a folder
// for one test or benchmark: every read and write of a file under Path()
// waits, while the same bytes stay readable at full speed in the backing
// folder. The server is stopped by its pid and the mount is gone when the
// object goes, also after a failure; a server that died leaves nothing
// mounted either (fusermount3 unmounts it, and a mount still found is
// detached).
#pragma once

#include <string>

#include "ChildProcess.h"

struct SlowMountOptions {
    std::string ioDelay = "150";   // ms of each read, write and fsync: "150" or "100-200"
    std::string metaDelay = "0";   // ms of each lookup, status, open and listing
    std::string log;               // the server's log of calls, when not empty
};

class SlowMount {
public:
    // Why this machine cannot mount one ("" when it can): not root, no
    // /dev/fuse, no fusermount3, or built without libfuse3.
    static std::string Unavailable();

    // Mounts the file system over backing at a new folder beside it.
    // Path() is empty when that fails, with the reason in Reason().
    SlowMount(const std::string& backing, const SlowMountOptions& options);
    ~SlowMount();
    SlowMount(const SlowMount&) = delete;
    SlowMount& operator=(const SlowMount&) = delete;

    const std::string& Path() const { return m_path; }
    const std::string& Reason() const { return m_reason; }
    std::string PathOf(const std::string& name) const { return m_path + "/" + name; }
    pid_t ServerPid() const { return m_server.Pid(); }

private:
    bool Mounted() const;

    ChildProcess m_server;
    std::string m_dir;
    std::string m_path;
    std::string m_reason;
};
