#include "platform/public/CFile.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing/Seam.h"

namespace {

using platform_seam::FileCall;

// Each system call asks the fault stand-in first; outside tests it is
// empty and costs one branch. A fault looks to the caller exactly like the
// call failing with that errno.
bool Faulted(FileCall call)
{
    const auto& standIn = platform_seam::FileFaultStandIn();
    if (!standIn)
        return false;
    const int e = standIn(call);
    if (e == 0)
        return false;
    errno = e;
    return true;
}

int SysOpen(const char* path, int flags) { return Faulted(FileCall::Open) ? -1 : ::open(path, flags, 0666); }

// Calls that are not restarted by their callers retry an interruption here.
template <typename Call>
auto Retried(Call call)
{
    auto r = call();
    while (r < 0 && errno == EINTR)
        r = call();
    return r;
}

int SysStat(const char* path, struct stat* st)
{
    return Retried([&] { return Faulted(FileCall::Stat) ? -1 : ::stat(path, st); });
}
int SysFstat(int fd, struct stat* st)
{
    return Retried([&] { return Faulted(FileCall::Fstat) ? -1 : ::fstat(fd, st); });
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

// A close that fails still releases the descriptor, so a faulted one does
// too, and then reports the fault.
int SysClose(int fd)
{
    if (Faulted(FileCall::Close)) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return ::close(fd);
}

bool Fail(CFileException* error, int cause, int osError, const char* path)
{
    if (error) {
        error->m_cause = cause;
        error->m_lOsError = osError;
        error->m_strFileName = path;
    }
    return false;
}

// Only what can be measured and read like a file is opened: a regular
// file or a block device. A FIFO, a socket or a character device would
// wait for a peer or have no length.
bool IsFileLike(mode_t mode)
{
    return S_ISREG(mode) || S_ISBLK(mode);
}

}  // namespace

CFile::~CFile()
{
    CFile::Abort();
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error)
{
    const char* path = fileName ? fileName : "";
    // The file already held stays as it is; a second file needs a Close first.
    if (m_hFile != hFileNull)
        return Fail(error, CFileException::genericException, EBUSY, path);

    int flags;
    switch (openFlags & 0x3) {
    case modeRead:
        flags = O_RDONLY;
        break;
    case modeWrite:
        flags = O_WRONLY;
        break;
    case modeReadWrite:
        flags = O_RDWR;
        break;
    default:
        return Fail(error, CFileException::genericException, EINVAL, path);
    }
    const bool writes = flags != O_RDONLY;
    // O_NONBLOCK only keeps the open itself from waiting, should a FIFO
    // take the path's place between the check below and the open.
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }

    // A special file is refused before it is opened: even a moment's open
    // of a FIFO would release a writer that waits on it. Like a directory,
    // such a file is reported as access denied.
    struct stat st;
    if (SysStat(path, &st) == 0 && !S_ISDIR(st.st_mode) && !IsFileLike(st.st_mode))
        return Fail(error, CFileException::accessDenied, EACCES, path);

    int fd;
    do
        fd = SysOpen(path, flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        return Fail(error, CFileException::OsErrorToException(e), e, path);
    }

    if (SysFstat(fd, &st) != 0) {
        const int e = errno;
        SysClose(fd);
        return Fail(error, CFileException::OsErrorToException(e), e, path);
    }
    if (S_ISDIR(st.st_mode)) {
        SysClose(fd);
        return Fail(error, CFileException::accessDenied, EISDIR, path);
    }
    if (!IsFileLike(st.st_mode)) {
        SysClose(fd);
        return Fail(error, CFileException::accessDenied, EACCES, path);
    }
    // A file without any write permission bit is read-only, for root too.
    if (writes && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        SysClose(fd);
        return Fail(error, CFileException::accessDenied, EACCES, path);
    }

    const UINT share = openFlags & 0x70;
    if (share == shareExclusive || share == shareDenyWrite || share == shareDenyRead) {
        // The lock belongs to this open file description, so it conflicts
        // with a second open in this process too, and goes with the last
        // descriptor of it.
        struct flock lock {};
        lock.l_type = writes ? F_WRLCK : F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 0;
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            const int e = errno;
            SysClose(fd);
            const int cause = (e == EAGAIN || e == EACCES) ? int(CFileException::sharingViolation)
                                                           : CFileException::OsErrorToException(e);
            return Fail(error, cause, e, path);
        }
    }

    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        const int e = errno;
        SysClose(fd);
        return Fail(error, CFileException::OsErrorToException(e), e, path);
    }

    m_hFile = fd;
    m_strFileName = path;
    return TRUE;
}

void CFile::CheckOpen() const
{
    if (m_hFile == hFileNull)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    CheckOpen();
    int whence;
    switch (from) {
    case begin:
        whence = SEEK_SET;
        break;
    case current:
        whence = SEEK_CUR;
        break;
    case end:
        whence = SEEK_END;
        break;
    default:
        throw CFileException(CFileException::badSeek, EINVAL, m_strFileName);
    }
    const off_t pos = SysLseek(m_hFile, off_t(offset), whence);
    if (pos < 0) {
        const int e = errno;
        // A position before the start, beyond the largest offset, or on a
        // descriptor that cannot seek: the seek itself failed.
        if (e == EINVAL || e == EOVERFLOW || e == ESPIPE)
            throw CFileException(CFileException::badSeek, e, m_strFileName);
        CFileException::ThrowOsError(e, m_strFileName);
    }
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetLength() const
{
    CheckOpen();
    struct stat st;
    if (SysFstat(m_hFile, &st) != 0)
        CFileException::ThrowOsError(errno, m_strFileName);
    if (S_ISBLK(st.st_mode)) {
        std::uint64_t size = 0;
        if (::ioctl(m_hFile, BLKGETSIZE64, &size) != 0)
            CFileException::ThrowOsError(errno, m_strFileName);
        return size;
    }
    return ULONGLONG(st.st_size);
}

UINT CFile::Read(void* buffer, UINT count)
{
    CheckOpen();
    auto* bytes = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = SysRead(m_hFile, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    CheckOpen();
    const auto* bytes = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = SysWrite(m_hFile, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        // A write that takes nothing will not take the rest either.
        if (n == 0)
            throw CFileException(CFileException::diskFull, ENOSPC, m_strFileName);
        done += UINT(n);
    }
}

void CFile::Flush()
{
    CheckOpen();
    const int r = SysFdatasync(m_hFile);
    // A file with nothing to write back (a pipe, a device without a cache)
    // has nothing to lose either.
    if (r != 0 && errno != EINVAL && errno != EROFS)
        CFileException::ThrowOsError(errno, m_strFileName);
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    const int fd = m_hFile;
    const CString name = m_strFileName;
    // On Linux the descriptor is gone whatever close reports, so it is
    // never retried and the object holds no file afterwards.
    m_hFile = hFileNull;
    m_strFileName.Empty();
    if (SysClose(fd) != 0 && errno != EINTR)
        CFileException::ThrowOsError(errno, name);
}

void CFile::Abort()
{
    if (m_hFile == hFileNull)
        return;
    SysClose(m_hFile);
    m_hFile = hFileNull;
    m_strFileName.Empty();
}
