/*
 * Mounts a tmpfs of a given size on a fresh folder and can then fill it or make it read-only.
 * m_dir is set once the folder exists and m_path once the mount stands, and the destructor undoes
 * each by its own test. The unmount comes first, because a mount point cannot be removed.
 */
#include "tests/support/ScratchMount.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace test_support {

ScratchMount::ScratchMount(std::uint64_t sizeBytes)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varnel-mount-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        m_reason = pattern + ": " + std::strerror(errno);
        return;
    }
    m_dir = name.data();
    const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0755";
    if (::mount("varnel-test", m_dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_reason = "mount of a tmpfs: " + std::string(std::strerror(errno));
        ::rmdir(m_dir.c_str());
        // The folder is already gone; an empty m_dir keeps the destructor from removing it again.
        m_dir.clear();
        return;
    }
    m_path = m_dir;
}

ScratchMount::~ScratchMount()
{
    if (!m_path.empty())
        ::umount2(m_path.c_str(), MNT_DETACH);
    if (!m_dir.empty())
        ::rmdir(m_dir.c_str());
}

bool ScratchMount::FillUp(const std::string& name) const
{
    const int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    static const char zeros[65536] = {};
    int e = 0;
    for (;;) {
        const ssize_t n = ::write(fd, zeros, sizeof zeros);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            e = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    // The last few bytes of a page that fitted only in part.
    while (::write(fd, zeros, 1) == 1) {
    }
    ::close(fd);
    return e == ENOSPC;
}

bool ScratchMount::MakeReadOnly()
{
    // A remount replaces the mount's flags, so nosuid and nodev are repeated here to keep them.
    if (::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) {
        m_reason = "remount read-only: " + std::string(std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace test_support
