/*
 * Passes file calls on to the system unless Faulted reports an errno from the test hook, in which
 * case the wrapper returns -1. Most calls run inside Retried, which repeats them on EINTR. Open,
 * read, write and close are tried once, so their callers see the interruption.
 */
#include "platform/files/SysCalls.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/testing/Seam.h"

namespace platform_files {

namespace {

using platform_seam::FileCall;

// A fault looks to the caller exactly like the call failing with that errno.
[[gnu::noinline]] bool AskStandIn(const platform_seam::FileFaultHook& standIn, FileCall call)
{
    const int e = standIn(call);
    if (e == 0)
        return false;
    // Set after the hook has returned, so nothing the hook ran can overwrite it.
    errno = e;
    return true;
}

// The one test the program pays for on each call: the stand-in is empty.
inline bool Faulted(FileCall call)
{
    const auto& standIn = platform_seam::FileFaultStandIn();
    return standIn && AskStandIn(standIn, call);
}

template <typename Call>
auto Retried(Call call)
{
    auto r = call();
    // errno means something only after a failure, so the result is tested first.
    while (r < 0 && errno == EINTR)
        r = call();
    return r;
}

}  // namespace

int SysOpen(const char* path, int flags) { return Faulted(FileCall::Open) ? -1 : ::open(path, flags, 0666); }

int SysStat(const char* path, struct stat* st)
{
    // The hook is asked inside the retried call: if it gives EINTR and then 0, the second try
    // reaches the real stat.
    return Retried([&] { return Faulted(FileCall::Stat) ? -1 : ::stat(path, st); });
}

int SysFstat(int fd, struct stat* st)
{
    return Retried([&] { return Faulted(FileCall::Fstat) ? -1 : ::fstat(fd, st); });
}

int SysStatfs(const char* path, struct statfs* st)
{
    return Retried([&] { return Faulted(FileCall::Statfs) ? -1 : ::statfs(path, st); });
}

int SysFstatfs(int fd, struct statfs* st)
{
    return Retried([&] { return Faulted(FileCall::Fstatfs) ? -1 : ::fstatfs(fd, st); });
}

off_t SysLseek(int fd, off_t offset, int whence)
{
    return Retried([&] { return Faulted(FileCall::Seek) ? off_t(-1) : ::lseek(fd, offset, whence); });
}

ssize_t SysRead(int fd, void* buffer, size_t count)
{
    return Faulted(FileCall::Read) ? -1 : ::read(fd, buffer, count);
}

ssize_t SysWrite(int fd, const void* buffer, size_t count)
{
    return Faulted(FileCall::Write) ? -1 : ::write(fd, buffer, count);
}

int SysFdatasync(int fd)
{
    return Retried([&] { return Faulted(FileCall::Fdatasync) ? -1 : ::fdatasync(fd); });
}

int SysFlock(int fd, int operation)
{
    // With LOCK_NB a held lock fails at once with EWOULDBLOCK, which Retried does not repeat.
    return Retried([&] { return Faulted(FileCall::Flock) ? -1 : ::flock(fd, operation | LOCK_NB); });
}

int SysClose(int fd)
{
    if (Faulted(FileCall::Close)) {
        // The descriptor is released even on a fault; the real close may change errno, so the
        // hook's value is put back.
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return ::close(fd);
}

}  // namespace platform_files
