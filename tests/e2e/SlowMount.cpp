/*
 * Starts the file system server as a child process and waits until the kernel's mount table lists
 * the new folder. The members record how far that got: m_dir is set once the folder exists, m_path
 * only once it is mounted, m_reason on failure. The destructor goes by m_dir, so it also clears up
 * after a constructor that gave up half-way.
 */
#include "SlowMount.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

std::string SlowMount::Unavailable()
{
#ifndef VARNEL_SLOWFS
    return "built without libfuse3 (Debian: libfuse3-dev), so there is no slow file system";
#else
    if (::geteuid() != 0)
        return "mounting the slow file system needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return "no usable /dev/fuse: " + std::string(std::strerror(errno));
    if (RunCommand("command -v fusermount3").status != 0)
        return "fusermount3 is missing (Debian: fuse3)";
    return "";
#endif
}

SlowMount::SlowMount(const std::string& backing, const SlowMountOptions& options)
{
#ifndef VARNEL_SLOWFS
    m_reason = Unavailable();
#else
    // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a null:
    // backing "/tmp/disk" may become "/tmp/disk.slow-a1B2c3".
    std::vector<char> name(backing.begin(), backing.end());
    const std::string suffix = ".slow-XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        m_reason = "mount point: " + std::string(std::strerror(errno));
        return;
    }
    m_dir = name.data();
    std::vector<std::string> argv{VARNEL_SLOWFS, "--io-delay=" + options.ioDelay,
                                  "--meta-delay=" + options.metaDelay};
    if (!options.log.empty())
        argv.push_back("--log=" + options.log);
    argv.push_back(backing);
    argv.push_back(m_dir);
    if (!m_server.Start(argv, {})) {
        m_reason = "cannot start " + std::string(VARNEL_SLOWFS);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A started server has not mounted yet; a path handed out too early would reach the plain,
    // empty folder underneath.
    while (!Mounted()) {
        if (!m_server.Running()) {
            m_reason = "varnel_slowfs ended without mounting";
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            m_reason = "varnel_slowfs did not mount within 10 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_path = m_dir;
#endif
}

SlowMount::~SlowMount()
{
    // SIGTERM makes the server unmount; one that had to be killed is
    // unmounted by its fusermount3, and whatever is left is detached here.
    m_server.Stop();
    // Gives the unmount up to 2 s, 100 rounds of 20 ms, before detaching by force; rmdir comes
    // last because a mount point cannot be removed.
    for (int i = 0; i < 100 && !m_dir.empty() && Mounted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!m_dir.empty() && Mounted())
        ::umount2(m_dir.c_str(), MNT_DETACH);
    if (!m_dir.empty())
        ::rmdir(m_dir.c_str());
}

bool SlowMount::Mounted() const
{
    // The mount table, not statfs: a server gone leaves a mount whose
    // every call fails, and one still waiting would hold statfs up.
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // The mount point is the fifth field, as in "36 25 0:31 / /tmp/x rw".
        fields >> id >> parent >> device >> root >> point;
        if (point == m_dir)
            return true;
    }
    return false;
}
