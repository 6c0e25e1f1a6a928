// Looking at files and at the process from outside the code under test:
// file contents and sizes through plain system calls, the count of open
// descriptors, and whether anyone holds a lock on a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
// Up to count bytes at offset (pread), fewer at the end of the file.
std::vector<std::uint8_t> ReadFileBytesAt(const std::string& path, std::uint64_t offset,
                                          std::size_t count);
std::uint64_t FileSize(const std::string& path);
// Bytes of the file that are really stored (st_blocks * 512).
std::uint64_t FileAllocated(const std::string& path);

// The descriptors open in this process, from /proc/self/fd (the one used
// to list them not counted).
int CountOpenFds();

// True when a lock anywhere (this process included, through another open
// file description) would stop a write lock over the whole file.
bool IsLocked(const std::string& path);

}  // namespace test_support
