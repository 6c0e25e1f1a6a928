/*
 * Builds patterned and sparse files for the page tests and reads single bytes back from disk, so a
 * test can compare the dialog's cells with what the file really holds.
 */
#include "PageFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/TestFiles.h"

std::vector<std::uint8_t> PatternBytes(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = PatternByte(i);
    return bytes;
}

std::string SparseFileWith(const test_support::TempDir& dir, const std::string& name,
                           std::uint64_t length,
                           const std::vector<std::pair<std::uint64_t, std::uint8_t>>& bytes)
{
    const std::string path = dir.CreateSparseFile(name, length);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    // Offsets below the given length leave the file's size alone; bytes not listed read as zero.
    for (const auto& [offset, value] : bytes)
        if (pwrite(fd, &value, 1, off_t(offset)) != 1)
            throw std::runtime_error("cannot write into " + path);
    close(fd);
    return path;
}

// The result is an int so that -1 cannot be mistaken for a byte, 0 to 255.
int FileByteAt(const std::string& path, std::uint64_t offset)
{
    const std::vector<std::uint8_t> b = test_support::ReadFileBytesAt(path, offset, 1);
    return b.empty() ? -1 : b[0];
}
