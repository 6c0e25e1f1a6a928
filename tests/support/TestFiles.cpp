/*
 * Lets tests look at files and descriptors through system calls of their own: contents, length,
 * disk use, open descriptors and locks. ReadFileBytes takes the length from FileSize and hands the
 * reading to ReadFileBytesAt. Failed calls throw with the system's reason, and Fd closes its
 * descriptor on those paths too.
 */
#include "tests/support/TestFiles.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

namespace {

[[noreturn]] void Throw(const std::string& what, const std::string& path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// If open fails the constructor throws, so the destructor does not run and never closes -1.
struct Fd {
    explicit Fd(const std::string& path, int flags) : fd(::open(path.c_str(), flags | O_CLOEXEC))
    {
        if (fd < 0)
            Throw("open", path);
    }
    ~Fd() { ::close(fd); }
    int fd;
};

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    return ReadFileBytesAt(path, 0, std::size_t(FileSize(path)));
}

std::vector<std::uint8_t> ReadFileBytesAt(const std::string& path, std::uint64_t offset,
                                          std::size_t count)
{
    Fd f(path, O_RDONLY);
    std::vector<std::uint8_t> out(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(f.fd, out.data() + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Throw("pread", path);
        // End of file: the result is cut to the bytes read, so it may be shorter than count.
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    out.resize(done);
    return out;
}

std::uint64_t FileSize(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        Throw("stat", path);
    return std::uint64_t(st.st_size);
}

std::uint64_t FileAllocated(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        Throw("stat", path);
    // st_blocks counts 512-byte units whatever the file system's block size: 8 blocks are 4096
    // bytes.
    return std::uint64_t(st.st_blocks) * 512;
}

int CountOpenFds()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        Throw("opendir", "/proc/self/fd");
    int count = 0;
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.')
            ++count;
    ::closedir(dir);
    // Leaves out the descriptor opendir itself holds: with 0, 1 and 2 open, the loop counts 4 and
    // this returns 3.
    return count - 1;
}

bool IsLocked(const std::string& path)
{
    // F_OFD_GETLK does not need write access, so a read-only probe can ask
    // about a write lock; its own description holds no lock.
    Fd f(path, O_RDONLY | O_NONBLOCK);
    // Zeroed, so l_start and l_len cover the whole file, and l_pid is 0 as OFD locks require.
    struct flock lock {};
    // A write lock conflicts with read and write locks alike, so either kind is found. With no
    // conflict the kernel sets l_type to F_UNLCK.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(f.fd, F_OFD_GETLK, &lock) != 0)
        Throw("F_OFD_GETLK", path);
    return lock.l_type != F_UNLCK;
}

}  // namespace test_support
