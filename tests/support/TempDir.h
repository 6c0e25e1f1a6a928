// A directory of its own for one test, removed with everything in it when
// the object goes. Tests may run in parallel: every instance gets a fresh
// name from mkdtemp under $TMPDIR (or /tmp). Failures throw
// std::runtime_error with the system's reason.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of a name inside the directory; nothing is created.
    std::string PathOf(const std::string& name) const;

    // Creates (or replaces) a file holding exactly these bytes, with this
    // permission mode, and returns its path.
    std::string CreateFile(const std::string& name, const std::vector<std::uint8_t>& bytes,
                           mode_t mode = 0644) const;
    std::string CreateFile(const std::string& name, const std::string& bytes, mode_t mode = 0644) const;
    // Creates a file of this length that holds no data blocks (ftruncate):
    // it reads as zeros and costs no disk.
    std::string CreateSparseFile(const std::string& name, std::uint64_t length) const;
    std::string CreateDirectory(const std::string& name) const;

private:
    std::string m_path;
};

}  // namespace test_support
