// Files for the page tests, on top of the shared temporary directory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"

// The test pattern: never zero, never the same in neighbouring rows or
// columns.
inline std::uint8_t PatternByte(std::uint64_t offset) { return std::uint8_t(offset % 251 + 1); }
using Bytes = std::vector<std::uint8_t>;
Bytes PatternBytes(std::size_t length);

// A sparse file of the given length with a few bytes set.
std::string SparseFileWith(const test_support::TempDir& dir, const std::string& name,
                           std::uint64_t length,
                           const std::vector<std::pair<std::uint64_t, std::uint8_t>>& bytes);

// The byte of a file at an offset, read from the disk; -1 past its end.
int FileByteAt(const std::string& path, std::uint64_t offset);
