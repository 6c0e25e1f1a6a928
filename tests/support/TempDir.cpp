/*
 * Makes a uniquely named directory and creates files and folders in it for a test. The constructor
 * fixes m_path, the creating methods build their paths through PathOf, and the destructor deletes
 * the whole tree. System call failures go through Throw, except in the destructor, which ignores
 * them.
 */
#include "tests/support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

namespace {

// Reads errno, so call it before anything else can change it.
[[noreturn]] void Throw(const std::string& what, const std::string& path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// A write may take just part of the data, so this goes on from where it stopped and repeats a call
// that a signal interrupted.
void WriteAll(int fd, const void* data, std::size_t size, const std::string& path)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Throw("write", path);
        p += n;
        size -= std::size_t(n);
    }
}

}  // namespace

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/varnel-test-XXXXXX";
    // mkdtemp replaces the X's in place, so templ holds the real name afterwards.
    if (!::mkdtemp(templ.data()))
        Throw("mkdtemp", templ);
    m_path = templ;
}

TempDir::~TempDir()
{
    // With an error_code, remove_all reports file system errors without throwing; an exception
    // leaving a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::PathOf(const std::string& name) const
{
    return m_path + "/" + name;
}

std::string TempDir::CreateFile(const std::string& name, const std::vector<std::uint8_t>& bytes,
                                mode_t mode) const
{
    const std::string path = PathOf(name);
    // Opened as 0600 and given its mode after the write, so even a read-only file can be filled.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        Throw("create", path);
    WriteAll(fd, bytes.data(), bytes.size(), path);
    // fchmod, not the creation mode: the umask must not change what the
    // test asked for.
    if (::fchmod(fd, mode) != 0 || ::close(fd) != 0)
        Throw("finish", path);
    return path;
}

std::string TempDir::CreateFile(const std::string& name, const std::string& bytes, mode_t mode) const
{
    return CreateFile(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), mode);
}

std::string TempDir::CreateSparseFile(const std::string& name, std::uint64_t length) const
{
    const std::string path = PathOf(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Throw("create", path);
    if (::ftruncate(fd, off_t(length)) != 0 || ::close(fd) != 0)
        Throw("ftruncate", path);
    return path;
}

std::string TempDir::CreateDirectory(const std::string& name) const
{
    const std::string path = PathOf(name);
    // Unlike CreateFile, this throws when the name already exists.
    if (::mkdir(path.c_str(), 0755) != 0)
        Throw("mkdir", path);
    return path;
}

}  // namespace test_support
