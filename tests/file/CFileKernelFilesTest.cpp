// Files of the kernel's own file systems are refused at Open, whatever the
// mode, both by the look at the path and, should that look fail, by the
// open descriptor; a refused file is left as it was. Each row takes a file
// of a kind this machine has mounted, and skips when it has none.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/public/CFile.h"
#include "platform/testing/PlatformTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

using platform_seam::FileCall;
using test_support::CountOpenFds;

namespace {

constexpr UINT kEditMode = CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary;
constexpr UINT kReadMode = CFile::modeRead | CFile::typeBinary;

struct KernelKind {
    const char* name;
    const char* fsType;  // as /proc/self/mountinfo names it
    // Settings that stay as they are unless written, tried first, relative
    // to the mount point; else the first file that opens for reading, in
    // the mount point or one folder down, whose content may move by itself.
    std::vector<const char*> settings;
};

void PrintTo(const KernelKind& k, std::ostream* os)
{
    *os << k.name;
}

const KernelKind kKinds[] = {
    {"Proc", "proc", {"sys/kernel/hostname", "sys/vm/swappiness"}},
    // The file a typed byte once reached: a module parameter of 4096 bytes
    // that takes any write as its whole value.
    {"Sysfs", "sysfs", {"module/printk/parameters/time", "kernel/uevent_helper"}},
    {"Debugfs", "debugfs", {}},
    {"Configfs", "configfs", {}},
    {"Securityfs", "securityfs", {"lsm"}},
    {"Tracefs", "tracefs", {"tracing_on"}},
    {"Cgroup", "cgroup", {"cpu.shares", "notify_on_release", "cgroup.clone_children"}},
    {"Cgroup2", "cgroup2", {"cgroup.max.depth", "cgroup.subtree_control"}},
    {"Bpf", "bpf", {}},
    {"Pstore", "pstore", {}},
    {"Efivarfs", "efivarfs", {}},
};

// mountinfo writes a blank in a path as \040, and so on.
std::string Unescaped(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += char(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The mount points of a file system type, in the order they were mounted.
std::vector<std::string> MountPointsOf(const std::string& fsType)
{
    std::vector<std::string> points;
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        std::size_t dash = 0;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (f.size() > 4 && dash + 1 < f.size() && f[dash + 1] == fsType)
            points.push_back(Unescaped(f[4]));
    }
    return points;
}

bool OpensForReading(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool IsRegular(const std::filesystem::path& p)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec));
}

std::optional<std::string> FirstReadableIn(const std::filesystem::path& folder, int depth)
{
    std::error_code ec;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries)
        if (IsRegular(e) && OpensForReading(e))
            return e.string();
    if (depth > 0)
        for (const auto& e : entries)
            if (std::filesystem::is_directory(std::filesystem::symlink_status(e, ec)))
                if (auto found = FirstReadableIn(e, depth - 1))
                    return found;
    return std::nullopt;
}

struct Found {
    std::string path;  // empty when the machine has none
    bool setting = false;
    std::string why;
};

// A file of that kind that anyone may open for reading, so that a refusal
// can only be the file layer's own.
Found FileOfKind(const KernelKind& k)
{
    const std::vector<std::string> points = MountPointsOf(k.fsType);
    if (points.empty())
        return Found{"", false, std::string("no ") + k.fsType + " is mounted on this machine"};
    for (const std::string& point : points)
        for (const char* name : k.settings) {
            const std::string p = point + "/" + name;
            if (IsRegular(p) && OpensForReading(p))
                return Found{p, true, ""};
        }
    for (const std::string& point : points)
        if (auto found = FirstReadableIn(point, 1))
            return Found{*found, false, ""};
    return Found{"", false, std::string("no file of ") + k.fsType + " here opens for reading"};
}

// What a plain read of the file gives now, up to a page of it.
std::string ContentOf(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "(unreadable: " + std::string(std::strerror(errno)) + ")";
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n < 0 ? "(unreadable: " + std::string(std::strerror(errno)) + ")" : std::string(buffer, std::size_t(n));
}

class KernelFileRefusal : public ::testing::TestWithParam<KernelKind> {
protected:
    void TearDown() override { platform_testing::SetFileFaultHook(nullptr); }
};

TEST_P(KernelFileRefusal, IsAccessDeniedWhateverTheModeAndLeavesTheFileAsItWas)
{
    const Found found = FileOfKind(GetParam());
    if (found.path.empty())
        GTEST_SKIP() << found.why;
    const std::string& path = found.path;
    const std::string before = ContentOf(path);
    const int fdsBefore = CountOpenFds();

    struct Road {
        const char* name;
        bool pathLookFails;  // the look at the path fails, so the open descriptor decides
    };
    for (const Road road : {Road{"refused by the look at the path", false},
                            Road{"refused by the open descriptor", true}}) {
        for (const UINT mode : {kEditMode, kReadMode}) {
            SCOPED_TRACE(std::string(road.name) + (mode == kEditMode ? ", for editing" : ", for reading"));
            int opens = 0;
            int descriptorLooks = 0;
            platform_testing::SetFileFaultHook([&](FileCall c) {
                opens += c == FileCall::Open;
                descriptorLooks += c == FileCall::Fstatfs;
                return road.pathLookFails && c == FileCall::Statfs ? EIO : 0;
            });
            CFile file;
            CFileException error;
            EXPECT_FALSE(file.Open(path.c_str(), mode, &error));
            platform_testing::SetFileFaultHook(nullptr);

            EXPECT_EQ(error.m_cause, CFileException::accessDenied);
            EXPECT_EQ(error.m_lOsError, EACCES);
            EXPECT_EQ(std::string(error.GetErrorMessage()), "Access to " + path + " was denied.");
            EXPECT_EQ(file.m_hFile, CFile::hFileNull);
            // Refused by the path, it is not even opened: a driver's open
            // does not run.
            EXPECT_EQ(opens, road.pathLookFails ? 1 : 0);
            EXPECT_EQ(descriptorLooks, road.pathLookFails ? 1 : 0);
            EXPECT_EQ(CountOpenFds(), fdsBefore);
        }
    }
    if (found.setting) {
        EXPECT_EQ(ContentOf(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KernelFileRefusal, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The descriptor's look failing is the open failing, with its error.
TEST(KernelFileLook, AFailedLookAtTheOpenFileFailsTheOpen)
{
    test_support::TempDir dir;
    const std::string path = dir.CreateFile("plain.bin", "0123456789");
    const int fdsBefore = CountOpenFds();
    platform_testing::SetFileFaultHook([](FileCall c) { return c == FileCall::Fstatfs ? EIO : 0; });
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(path.c_str(), kEditMode, &error));
    platform_testing::SetFileFaultHook(nullptr);
    EXPECT_EQ(error.m_cause, CFileException::hardIO);
    EXPECT_EQ(error.m_lOsError, EIO);
    EXPECT_EQ(CountOpenFds(), fdsBefore);
    EXPECT_FALSE(test_support::IsLocked(path));
}

}  // namespace
