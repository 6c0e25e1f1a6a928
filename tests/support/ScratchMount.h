// A small tmpfs mounted for one test, for faults that only a real file
// system gives: ENOSPC once it is full, EROFS once it is read-only. It is
// unmounted (lazily, should a descriptor still be open in it) and its
// folder removed when the object goes, also when the test fails.
#pragma once

#include <cstdint>
#include <string>

namespace test_support {

class ScratchMount {
public:
    // Path() is empty when this machine gives no mount (not root, no
    // tmpfs), with the reason in Reason().
    explicit ScratchMount(std::uint64_t sizeBytes);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    const std::string& Path() const { return m_path; }
    const std::string& Reason() const { return m_reason; }
    std::string PathOf(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file of zeros until the file system refuses more; returns
    // whether it ended on ENOSPC.
    bool FillUp(const std::string& name) const;
    // Remounts read-only; false with the reason when that fails.
    bool MakeReadOnly();

private:
    std::string m_dir;
    std::string m_path;
    std::string m_reason;
};

}  // namespace test_support
