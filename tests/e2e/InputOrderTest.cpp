// Input that piles up while the program cannot take it: the program stopped
// with SIGSTOP while the X server queues pointer moves and typed digits over
// several cells, then let go on. Every byte must land in the cell the
// pointer was over when it was typed, and no other byte may change. Keys
// typed ahead of the Open dialog reach its name field.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

struct Edit {
    int column, row;
    const char* digits;  // two hex digits
};

struct Burst {
    const char* name;
    bool windowManager;
    // The cell hovered (and so focused) before the program stops.
    int hoverColumn, hoverRow;
    // Digits typed into the hovered cell before the stop, so that it is
    // already full when the queued input arrives.
    const char* fillFirst;
    std::vector<Edit> edits;
};

void PrintTo(const Burst& b, std::ostream* os) { *os << b.name; }

class InputOrder : public ProgramUnderX, public testing::WithParamInterface<Burst> {
protected:
    bool RowLabelLit(int row)
    {
        const RECT r = RowLabelRect(ORIGIN, row);
        return m_screen->RootPixel(m_main.x + r.left + 2, ClientTop() + r.top + 2) == BLACK;
    }
    void Signal(int sig) { ASSERT_EQ(kill(m_program.Pid(), sig), 0); }
};

std::uint8_t ByteOf(const char* digits) { return std::uint8_t(std::stoul(digits, nullptr, 16)); }

TEST_P(InputOrder, QueuedMovesAndDigitsLandWhereThePointerWas)
{
    const Burst& b = GetParam();
    if (b.windowManager && !StartWindowManager())
        GTEST_SKIP() << "openbox is not installed";
    std::vector<std::uint8_t> content(640);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = std::uint8_t(0x80 | (i % 0x7F));
    test_support::TempDir dir;
    const std::string path = dir.CreateFile("data.bin", content);
    StartAndWaitForPaint();
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main));
    Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, b.hoverColumn, b.hoverRow)));
    ASSERT_TRUE(WaitUntil([&] { return RowLabelLit(b.hoverRow); })) << "the hovered cell is not lit";
    std::vector<std::uint8_t> expected = content;
    if (b.fillFirst) {
        Xdotool(std::string("type ") + b.fillFirst);
        const std::size_t at = std::size_t(b.hoverRow) * 16 + std::size_t(b.hoverColumn);
        expected[at] = ByteOf(b.fillFirst);
        ASSERT_TRUE(WaitForByte(path, at, expected[at]));
    }

    // One xdotool call a step: its type command would take the words after
    // it as more text.
    std::vector<std::string> burst;
    for (const Edit& e : b.edits) {
        burst.push_back("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, e.column, e.row)));
        burst.push_back(std::string("type ") + e.digits);
        expected[std::size_t(e.row) * 16 + std::size_t(e.column)] = ByteOf(e.digits);
    }
    ASSERT_NO_FATAL_FAILURE(Signal(SIGSTOP));
    for (const std::string& step : burst) {
        const CommandResult sent = Xdotool(step);
        EXPECT_EQ(sent.status, 0) << step << ": " << sent.output;
    }
    ASSERT_NO_FATAL_FAILURE(Signal(SIGCONT));

    // Input is handled in order: once the last byte is in, so are the rest.
    const Edit& last = b.edits.back();
    EXPECT_TRUE(WaitForByte(path, std::uint64_t(last.row) * 16 + std::uint64_t(last.column), ByteOf(last.digits)));
    const std::vector<std::uint8_t> actual = test_support::ReadFileBytes(path);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(int(actual[i]), int(expected[i])) << "offset " << i;
}

const std::vector<Edit> kFourCells{{2, 1, "41"}, {7, 3, "52"}, {12, 0, "6A"}, {0, 19, "7B"}};

INSTANTIATE_TEST_SUITE_P(
    Bursts, InputOrder,
    testing::Values(Burst{"TwoCells", false, 5, 5, nullptr, {{2, 1, "41"}, {7, 3, "52"}}},
                    Burst{"FourCellsAfterAFullCell", false, 5, 5, "3C", kFourCells},
                    Burst{"FourCellsUnderAWindowManager", true, 9, 9, "3C", kFourCells},
                    // Back and forth over the same cells: a move that returns to
                    // a cell selects its digits again.
                    Burst{"SameCellsAgain", false, 1, 1, nullptr,
                          {{3, 2, "11"}, {4, 2, "22"}, {3, 2, "33"}, {4, 2, "44"}, {3, 2, "55"}}}),
    [](const testing::TestParamInfo<Burst>& info) { return std::string(info.param.name); });

struct TypeAhead {
    const char* name;
    bool windowManager;
    // Stopped, every key is queued before the program sees the first.
    bool stopped;
};

void PrintTo(const TypeAhead& t, std::ostream* os) { *os << t.name; }

class TypedAhead : public ProgramUnderX, public testing::WithParamInterface<TypeAhead> {};

// On Windows keys typed ahead wait in the queue until the dialog takes the
// keyboard; a user who knows the keys types the path at once.
TEST_P(TypedAhead, KeysTypedBeforeTheOpenDialogShowsReachItsNameField)
{
    const TypeAhead& t = GetParam();
    if (t.windowManager && !StartWindowManager())
        GTEST_SKIP() << "openbox is not installed";
    test_support::TempDir dir;
    const std::string path = dir.CreateFile("typed ahead.bin", std::string("0123456789"));
    StartAndWaitForPaint();
    if (t.stopped) {
        ASSERT_EQ(kill(m_program.Pid(), SIGSTOP), 0);
    }
    const CommandResult keys = Xdotool("key --delay 20 F10 Down Return");
    const CommandResult typed = Xdotool("type --delay 5 '" + path + "'");
    const CommandResult enter = Xdotool("key Return");
    if (t.stopped) {
        ASSERT_EQ(kill(m_program.Pid(), SIGCONT), 0);
    }
    ASSERT_EQ(keys.status + typed.status + enter.status, 0) << keys.output << typed.output << enter.output;
    EXPECT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main)) << "the typed path did not open";
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedAhead,
                         testing::Values(TypeAhead{"AtOnce", false, false}, TypeAhead{"WhileStopped", false, true},
                                         TypeAhead{"AtOnceUnderAWindowManager", true, false},
                                         TypeAhead{"WhileStoppedUnderAWindowManager", true, true}),
                         [](const testing::TestParamInfo<TypeAhead>& info) { return std::string(info.param.name); });

}  // namespace
