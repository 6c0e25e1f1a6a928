// One contract, run against every kind of file the editor opens: a plain
// file, a sparse file beyond 4 GiB and a block device. Each factory makes
// the file with a known tail of 16 bytes.
#include <cstdint>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/LoopDevice.h"
#include "platform/public/CFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

using test_support::ReadFileBytesAt;
using test_support::TempDir;

namespace {

// Runs the same five tests on three kinds of file, so that CFile has to behave alike on them. The
// factory chosen by the test parameter builds a Subject, SetUp opens its path for editing, and
// each test then works on that open file. Offsets and checks are laid relative to the length,
// because the last 16 bytes are the content known for every kind. Subject owns whatever backs the
// path and has to outlive the open file.
constexpr UINT kEditMode = CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary;

std::vector<std::uint8_t> Tail()
{
    std::vector<std::uint8_t> t(16);
    for (int i = 0; i < 16; ++i)
        t[std::size_t(i)] = std::uint8_t(0xA0 + i);
    return t;
}

// Overwrites the last 16 bytes in place, for example bytes 984 to 999 of a 1000-byte file, so the
// length stays as it was. The length must be at least 16, as the subtraction is unsigned. A failed
// ASSERT leaves only this helper, but a fatal failure recorded during SetUp keeps the test body
// from running.
void PutTail(const std::string& path, std::uint64_t length)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto tail = Tail();
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), off_t(length - tail.size())), 16);
    ::close(fd);
}

// What a factory made: the path to open, its length, and what must live
// as long as the test (the folder, a loop device).
struct Subject {
    std::string path;
    std::uint64_t length = 0;
    // Declared before the device and so destroyed after it: members go in reverse order, and the
    // backing image lies in this folder.
    std::shared_ptr<TempDir> dir;
    std::shared_ptr<LoopDevice> device;
    std::string skipReason;
};

struct Kind {
    const char* name;
    std::function<Subject()> make;
};

Subject MakeRegular()
{
    Subject s;
    s.dir = std::make_shared<TempDir>();
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + 3);
    s.path = s.dir->CreateFile("plain.bin", bytes);
    s.length = 1000;
    PutTail(s.path, s.length);
    return s;
}

Subject MakeSparse()
{
    Subject s;
    s.dir = std::make_shared<TempDir>();
    // 4 GiB plus 100 bytes. An offset cut to 32 bits would land near the start: the tail at 4 GiB
    // + 84 would become 84.
    s.length = 0x100000064ull;
    s.path = s.dir->CreateSparseFile("sparse.bin", s.length);
    PutTail(s.path, s.length);
    return s;
}

Subject MakeBlockDevice()
{
    Subject s;
    s.dir = std::make_shared<TempDir>();
    s.length = 1024 * 1024 + 3 * 512;  // a loop device is whole sectors
    const std::string backing = s.dir->CreateSparseFile("disk.img", s.length);
    PutTail(backing, s.length);
    s.device = std::make_shared<LoopDevice>(backing);
    s.path = s.device->Path();
    // An empty path means that no device could be had, which skips the tests for this kind instead
    // of failing them.
    if (s.path.empty())
        s.skipReason = "no loop device: " + s.device->Reason();
    return s;
}

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// Kind.
void PrintTo(const Kind& kind, std::ostream* os)
{
    *os << kind.name;
}

const Kind kKinds[] = {
    {"RegularFile", MakeRegular},
    {"SparseBeyond4GiB", MakeSparse},
    {"BlockDevice", MakeBlockDevice},
};

class CFileContract : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        m_subject = GetParam().make();
        if (!m_subject.skipReason.empty())
            GTEST_SKIP() << m_subject.skipReason;
        CFileException error;
        ASSERT_TRUE(m_file.Open(m_subject.path.c_str(), kEditMode, &error))
            << std::string(error.GetErrorMessage());
    }

    // Declared before m_file, so the file object is destroyed before the device and the folder
    // behind it.
    Subject m_subject;
    CFile m_file;
};

TEST_P(CFileContract, MeasuresItsLength)
{
    EXPECT_EQ(m_file.Seek(0, CFile::end), m_subject.length);
    EXPECT_EQ(m_file.GetLength(), m_subject.length);
    EXPECT_EQ(m_file.Seek(0, CFile::begin), 0u);
}

TEST_P(CFileContract, SeeksWithSixtyFourBitOffsets)
{
    // For the 1000-byte file the three seeks give 995, 990 and 993; the last one starts from where
    // the second ended.
    const std::uint64_t near = m_subject.length - 5;
    EXPECT_EQ(m_file.Seek(LONGLONG(near), CFile::begin), near);
    EXPECT_EQ(m_file.Seek(-10, CFile::end), m_subject.length - 10);
    EXPECT_EQ(m_file.Seek(3, CFile::current), m_subject.length - 7);
}

TEST_P(CFileContract, ReadStopsAtTheEnd)
{
    m_file.Seek(LONGLONG(m_subject.length - 16), CFile::begin);
    std::vector<std::uint8_t> page(320, 0xEE);
    EXPECT_EQ(m_file.Read(page.data(), 320), 16u);
    EXPECT_EQ(std::vector<std::uint8_t>(page.begin(), page.begin() + 16), Tail());
    EXPECT_EQ(page[16], 0xEE);  // the rest of the buffer is not touched

    EXPECT_EQ(m_file.Read(page.data(), 320), 0u);
}

TEST_P(CFileContract, OneByteWriteChangesThatByteOnly)
{
    const std::uint64_t at = m_subject.length - 8;
    m_file.Seek(LONGLONG(at), CFile::begin);
    const BYTE value = 0x5C;
    m_file.Write(&value, 1);
    m_file.Close();

    auto expected = Tail();
    expected[8] = value;
    // Asks for 32 bytes where 16 should remain, so equality also shows that the write did not make
    // the file longer. Index 8 is the byte at length - 8, since the tail starts at length - 16.
    EXPECT_EQ(ReadFileBytesAt(m_subject.path, m_subject.length - 16, 32), expected);

    CFile again;
    ASSERT_TRUE(again.Open(m_subject.path.c_str(), kEditMode));
    EXPECT_EQ(again.GetLength(), m_subject.length);
}

TEST_P(CFileContract, ZeroCountReadAndWriteDoNothing)
{
    char c = 'z';
    m_file.Seek(0, CFile::begin);
    EXPECT_EQ(m_file.Read(&c, 0), 0u);
    m_file.Write(&c, 0);
    EXPECT_EQ(m_file.Seek(0, CFile::current), 0u);
    EXPECT_EQ(m_file.GetLength(), m_subject.length);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CFileContract, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
