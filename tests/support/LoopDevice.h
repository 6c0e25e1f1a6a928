// A loop block device over a file, for measuring a real block device.
// It detaches by itself when the last descriptor of it closes
// (LO_FLAGS_AUTOCLEAR), so nothing stays behind even if a test dies.
#pragma once

#include <string>

class LoopDevice {
public:
    // Attaches a free loop device to the file; Path() is empty when this
    // machine gives none (no loop-control, no privilege, no free node),
    // with the reason in Reason().
    explicit LoopDevice(const std::string& backingFile);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::string& Path() const { return m_path; }
    const std::string& Reason() const { return m_reason; }

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_reason;
};
