/*
 * Gives a test its own temporary directory and the means to fill and inspect files in it. The
 * constructor makes the directory, the writers return full paths for ByteAt to read, and the
 * destructor removes everything. Failures to create or write throw, while a failed read gives -1.
 */
#include "TestFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TestFiles::TestFiles()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
}

TestFiles::~TestFiles()
{
    // With an error code remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::string TestFiles::Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = m_dir + "/" + name;
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        throw std::runtime_error("cannot write " + path);
    close(fd);
    return path;
}

std::string TestFiles::Sparse(const std::string& name, std::uint64_t length,
                              const std::vector<std::pair<std::uint64_t, std::uint8_t>>& bytes)
{
    const std::string path = m_dir + "/" + name;
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0644);
    // Extending an empty file with ftruncate leaves a hole that reads as zeros.
    if (fd < 0 || ftruncate(fd, off_t(length)) != 0)
        throw std::runtime_error("cannot make sparse " + path);
    for (const auto& [offset, value] : bytes)
        if (pwrite(fd, &value, 1, off_t(offset)) != 1)
            throw std::runtime_error("cannot write into " + path);
    close(fd);
    return path;
}

int TestFiles::ByteAt(const std::string& path, std::uint64_t offset)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::uint8_t value = 0;
    // At or past the end pread returns 0, not 1, so the result is -1.
    const bool ok = fd >= 0 && pread(fd, &value, 1, off_t(offset)) == 1;
    if (fd >= 0)
        close(fd);
    return ok ? value : -1;
}

std::vector<std::uint8_t> PatternBytes(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = PatternByte(i);
    return bytes;
}
