/*
 * Attaches a file to a free loop device and keeps it attached for the object's life. The
 * constructor asks the kernel for a free number, opens that node and configures it over the
 * backing file, and sets m_fd and m_path together on success. Judge success by Path(): the reason
 * from a busy attempt stays after a later one succeeds.
 */
#include "tests/support/LoopDevice.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <unistd.h>

LoopDevice::LoopDevice(const std::string& backingFile)
{
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
        m_reason = std::string("/dev/loop-control: ") + std::strerror(errno);
        return;
    }
    const int backing = ::open(backingFile.c_str(), O_RDWR | O_CLOEXEC);
    if (backing < 0) {
        m_reason = backingFile + ": " + std::strerror(errno);
        ::close(control);
        return;
    }
    // Tests run in parallel: another one may take the free device between
    // the question and the configure, so ask again.
    for (int attempt = 0; attempt < 20 && m_path.empty(); ++attempt) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            m_reason = std::string("LOOP_CTL_GET_FREE: ") + std::strerror(errno);
            break;
        }
        const std::string path = "/dev/loop" + std::to_string(number);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            m_reason = path + ": " + std::strerror(errno);
            break;
        }
        loop_config config {};
        config.fd = unsigned(backing);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (::ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
            // Kept open because closing the last descriptor detaches the device; the backing
            // descriptor can go, as the kernel holds its own reference.
            m_fd = fd;
            m_path = path;
        } else {
            // Saved first, since close may change errno before the EBUSY test.
            const int e = errno;
            m_reason = std::string("LOOP_CONFIGURE: ") + std::strerror(e);
            ::close(fd);
            if (e != EBUSY)
                break;
        }
    }
    ::close(backing);
    ::close(control);
}

LoopDevice::~LoopDevice()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
