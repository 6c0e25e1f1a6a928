// Real files for a test, in a directory of its own that goes with it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TestFiles {
public:
    TestFiles();
    ~TestFiles();
    TestFiles(const TestFiles&) = delete;
    TestFiles& operator=(const TestFiles&) = delete;

    // A file holding exactly these bytes.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes);
    // A sparse file of the given length (ftruncate), with a few bytes set.
    std::string Sparse(const std::string& name, std::uint64_t length,
                       const std::vector<std::pair<std::uint64_t, std::uint8_t>>& bytes = {});
    // The byte of a file at an offset, read back from the disk.
    static int ByteAt(const std::string& path, std::uint64_t offset);

private:
    std::string m_dir;
};

// The test pattern: byte i of a pattern file, never the same in
// neighbouring rows or columns.
inline std::uint8_t PatternByte(std::uint64_t offset) { return std::uint8_t(offset % 251 + 1); }
std::vector<std::uint8_t> PatternBytes(std::size_t length);
