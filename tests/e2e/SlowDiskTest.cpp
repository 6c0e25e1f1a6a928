// A file on a slow disk (each read and write waits 150 ms, as on a network
// share or a USB stick), typed over at a person's pace: the program falls
// behind its input while the pointer goes on from cell to cell, and still
// every byte lands in the cell the pointer was over when it was typed, and
// no other byte changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "SlowMount.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

class SlowDisk : public ProgramUnderX {
protected:
    void SetUp() override
    {
        const std::string unavailable = SlowMount::Unavailable();
        if (!unavailable.empty())
            GTEST_SKIP() << "no slow file system on this machine: " << unavailable;
        ProgramUnderX::SetUp();
    }
    void TearDown() override
    {
        // The program lets go of the file before its file system goes.
        m_program.Stop();
        m_mount.reset();
        ProgramUnderX::TearDown();
    }

    std::unique_ptr<SlowMount> m_mount;
};

struct Edit {
    int column;
    int row;
    std::uint8_t value;
};

std::string HexByte(std::uint8_t value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

TEST_F(SlowDisk, BytesTypedAtAPersonsPaceLandWhereThePointerWas)
{
    test_support::TempDir dir;
    const std::string backing = dir.CreateDirectory("disk");
    const std::vector<std::uint8_t> before(640, '.');
    const std::string file = dir.CreateFile("disk/data.bin", before);
    m_mount = std::make_unique<SlowMount>(backing, SlowMountOptions{});
    ASSERT_FALSE(m_mount->Path().empty()) << m_mount->Reason();

    StartAndWaitForPaint();
    const std::string path = m_mount->PathOf("data.bin");
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main)) << "the file on the slow disk did not open";

    // Cells all over the first page, each in another row and column than
    // the one before, with values that tell the edits apart (letter digits
    // among them).
    std::vector<Edit> edits;
    for (int i = 0; i < 32; ++i)
        edits.push_back({(5 * i + 3) % GRID_COLS, (7 * i + 1) % GRID_ROWS, std::uint8_t(0x41 + i)});
    // One xdotool run, so the pace is the person's and not the test's:
    // 80 ms between the digits of a byte, 150 ms from the last digit to the
    // first of the next byte, the pointer moving on at once. That is faster
    // than two writes of 150 ms each: the program falls further behind with
    // every byte, and moves and digits wait in its queue together.
    std::string moves;
    for (const Edit& e : edits) {
        const std::string digits = HexByte(e.value);
        moves += " mousemove " + ScreenPointOf(CharCellRect(ORIGIN, e.column, e.row)) +
                 " sleep 0.15 key --delay 0 " + digits.substr(0, 1) + " sleep 0.08 key --delay 0 " +
                 digits.substr(1, 1);
    }
    const CommandResult typed = Xdotool(moves);
    ASSERT_EQ(typed.status, 0) << typed.output;
    // Input is handled in order: once Alt+F4 has ended the program, every
    // digit before it has been written. The program may be many seconds
    // behind.
    Xdotool("key alt+F4");
    ASSERT_TRUE(WaitUntil([&] { return !m_program.Running(); }, 60000))
        << "the program did not end after Alt+F4";

    std::vector<std::uint8_t> expected = before;
    // The first page: 16 bytes a row.
    for (const Edit& e : edits)
        expected[std::size_t(e.row * 16 + e.column)] = e.value;
    const std::vector<std::uint8_t> after = test_support::ReadFileBytes(file);
    ASSERT_EQ(after.size(), before.size());
    std::ostringstream wrong;
    int misplaced = 0;
    for (std::size_t offset = 0; offset < after.size(); ++offset)
        if (after[offset] != expected[offset]) {
            ++misplaced;
            wrong << "\n  offset " << offset << " holds " << HexByte(after[offset]) << " where "
                  << HexByte(expected[offset]) << " belongs";
        }
    EXPECT_EQ(misplaced, 0) << misplaced << " bytes of the file differ from the " << edits.size() << " typed over it:" << wrong.str();
}

}  // namespace
