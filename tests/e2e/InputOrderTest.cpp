// Input that piles up while the program cannot take it: the program stopped
// with SIGSTOP while the X server queues pointer moves and typed digits over
// several cells, then let go on. Every byte must land in the cell the
// pointer was over when it was typed, and no other byte may change. Keys
// typed ahead of the Open dialog reach its name field.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

// A file of bytes from 0x80 up: none is any of the hex digits typed over it.
std::vector<std::uint8_t> HighBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = std::uint8_t(0x80 | (i % 0x7F));
    return bytes;
}

// The program with a file of such bytes open through the Open dialog,
// under openbox when asked (skipped without it).
class WithHighBytesOpen : public ProgramUnderX {
protected:
    void StartWithHighBytes(bool windowManager, std::size_t count)
    {
        if (windowManager && !StartWindowManager())
            GTEST_SKIP() << "openbox is not installed";
        m_content = HighBytes(count);
        m_path = m_dir.CreateFile("data.bin", m_content);
        StartAndWaitForPaint();
        ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(m_path));
        ASSERT_TRUE(WaitForWindow("Varnel:  " + m_path, true, &m_main));
    }

    test_support::TempDir m_dir;
    std::vector<std::uint8_t> m_content;
    std::string m_path;
};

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

class InputOrder : public WithHighBytesOpen, public testing::WithParamInterface<Burst> {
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
    ASSERT_NO_FATAL_FAILURE(StartWithHighBytes(b.windowManager, 640));
    if (IsSkipped())
        return;
    const std::string& path = m_path;
    Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, b.hoverColumn, b.hoverRow)));
    ASSERT_TRUE(WaitUntil([&] { return RowLabelLit(b.hoverRow); })) << "the hovered cell is not lit";
    std::vector<std::uint8_t> expected = m_content;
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

// The menu's choice made at a typing pace, then the pointer moved to a cell
// and two digits typed at once, as a user who knows the menu does: the
// toolkit still holds the keyboard and the pointer for the menu for a
// moment after the choice, and what comes in that moment must land where
// it would have without the menu.
struct MenuThenInput {
    const char* name;
    bool click;  // the title clicked, else F10 and Right
    bool windowManager;
};

void PrintTo(const MenuThenInput& m, std::ostream* os) { *os << m.name; }

class InputAfterAMenu : public WithHighBytesOpen, public testing::WithParamInterface<MenuThenInput> {};

TEST_P(InputAfterAMenu, MovesAndDigitsSentAsTheMenuClosesLandWhereThePointerWas)
{
    const MenuThenInput& m = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithHighBytes(m.windowManager, 320));
    if (IsSkipped())
        return;
    std::vector<std::uint8_t>& content = m_content;
    const std::string& path = m_path;
    const std::vector<int> titles = MenuTitleCentres();
    ASSERT_EQ(titles.size(), 3u);
    const std::vector<std::uint32_t> winLabel = CaptureAtRest(
        m_main.x + EncodingLabelRect(ORIGIN).left, ClientTop() + EncodingLabelRect(ORIGIN).top,
        EncodingLabelRect(ORIGIN).right - EncodingLabelRect(ORIGIN).left,
        EncodingLabelRect(ORIGIN).bottom - EncodingLabelRect(ORIGIN).top);

    // Each round switches the encoding and types into another cell.
    struct Round {
        int column, row;
        const char* digits;
    } rounds[] = {{3, 2, "1A"}, {8, 5, "2B"}, {12, 9, "3C"}, {1, 17, "4D"}};
    for (int i = 0; i < 4; ++i) {
        const Round& r = rounds[i];
        const bool dos = i % 2 == 0;
        SCOPED_TRACE(std::string("round ") + std::to_string(i) + (dos ? ", DOS" : ", Win"));
        // The pointer away from the cells, so the move to the cell is a move.
        Xdotool("mousemove " + std::to_string(m_main.x + m_main.width + 40) + " " + std::to_string(m_main.y + 60));
        const std::string items = std::string("Right") + (dos ? " Down" : "");
        if (m.click) {
            ASSERT_NO_FATAL_FAILURE(ChooseByKeys(titles[1], "Down " + items));
        } else {
            const CommandResult keys = Xdotool("key --delay 60 F10 Right Down " + items);
            ASSERT_EQ(keys.status, 0) << keys.output;
        }
        const CommandResult sent =
            Xdotool("key --delay 0 Return mousemove " + ScreenPointOf(CharCellRect(ORIGIN, r.column, r.row)) +
                    " key --delay 0 " + std::string(1, r.digits[0]) + " key --delay 0 " + std::string(1, r.digits[1]));
        ASSERT_EQ(sent.status, 0) << sent.output;
        const std::uint64_t at = std::uint64_t(r.row) * 16 + std::uint64_t(r.column);
        content[at] = ByteOf(r.digits);
        EXPECT_TRUE(WaitForByte(path, at, content[at])) << "the digits typed as the menu closed were lost";
        // The menu took the choice.
        EXPECT_TRUE(WaitUntil([&] { return (CaptureClient(EncodingLabelRect(ORIGIN)) == winLabel) != dos; }))
            << "the label does not read " << (dos ? "DOS" : "Win");
    }
    EXPECT_EQ(test_support::ReadFileBytes(path), content) << "a byte changed that was not typed";
}

INSTANTIATE_TEST_SUITE_P(Menus, InputAfterAMenu,
                         testing::Values(MenuThenInput{"ClickedTitle", true, false}, MenuThenInput{"F10", false, false},
                                         MenuThenInput{"ClickedTitleUnderAWindowManager", true, true}),
                         [](const testing::TestParamInfo<MenuThenInput>& info) { return std::string(info.param.name); });

// The pointer leaves the window and comes back to the very point it left
// from: the cell under it is hovered again, so its digits are selected and
// two more digits replace the byte; also when the program is stopped while
// the pointer goes and comes back and the digits are typed.
struct Return {
    const char* name;
    bool windowManager;
    bool stopped;
};

void PrintTo(const Return& r, std::ostream* os) { *os << r.name; }

class BackToTheSameCell : public WithHighBytesOpen, public testing::WithParamInterface<Return> {};

TEST_P(BackToTheSameCell, DigitsTypedAfterThePointerReturnsReplaceTheByte)
{
    const Return& r = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithHighBytes(r.windowManager, 320));
    if (IsSkipped())
        return;
    std::vector<std::uint8_t>& content = m_content;
    const std::string& path = m_path;
    const std::string cell = ScreenPointOf(CharCellRect(ORIGIN, 3, 2));
    const std::string outside = std::to_string(m_main.x + m_main.width + 40) + " " + std::to_string(m_main.y + 60);
    const std::uint64_t at = 2 * 16 + 3;
    // The first round hovers the cell; each one after comes back to it.
    Xdotool("mousemove " + cell);
    const char* rounds[] = {"41", "5C", "6D"};
    for (const char* digits : rounds) {
        SCOPED_TRACE(digits);
        if (r.stopped) {
            ASSERT_EQ(kill(m_program.Pid(), SIGSTOP), 0);
        }
        Xdotool("mousemove " + outside);
        Xdotool("mousemove " + cell);
        Xdotool(std::string("type ") + digits);
        if (r.stopped) {
            ASSERT_EQ(kill(m_program.Pid(), SIGCONT), 0);
        }
        content[at] = ByteOf(digits);
        EXPECT_TRUE(WaitForByte(path, at, content[at])) << "the digits typed after the return were refused";
    }
    EXPECT_EQ(test_support::ReadFileBytes(path), content) << "a byte changed that was not typed";
}

INSTANTIATE_TEST_SUITE_P(Pointer, BackToTheSameCell,
                         testing::Values(Return{"Bare", false, false}, Return{"UnderAWindowManager", true, false},
                                         Return{"WhileStopped", false, true},
                                         Return{"WhileStoppedUnderAWindowManager", true, true}),
                         [](const testing::TestParamInfo<Return>& info) { return std::string(info.param.name); });

// A box of ours that closes over the pointer uncovers a cell: the cell is
// hovered, as when the pointer moves onto it, and digits typed next replace
// its byte. Файл > Открыть with a file open asks first whether to close it;
// the box is answered Нет from the keyboard, so the pointer does not move.
// Under a window manager the box is gone before the entry into the grid's
// window comes.
class UncoveredCell : public WithHighBytesOpen, public testing::WithParamInterface<bool> {};

TEST_P(UncoveredCell, DigitsTypedAfterABoxClosesOverItReplaceItsByte)
{
    ASSERT_NO_FATAL_FAILURE(StartWithHighBytes(GetParam(), 320));
    if (IsSkipped())
        return;
    std::vector<std::uint8_t>& content = m_content;
    const std::string& path = m_path;
    ASSERT_NO_FATAL_FAILURE(HoverCell(0, 0));
    Xdotool("type 41");
    content[0] = 0x41;
    ASSERT_TRUE(WaitForByte(path, 0, content[0]));

    const std::vector<int> titles = MenuTitleCentres();
    ASSERT_EQ(titles.size(), 3u);
    std::size_t round = 0;
    for (const char* digits : {"5C", "6D", "7E"}) {
        SCOPED_TRACE(digits);
        ASSERT_NO_FATAL_FAILURE(ChooseByKeys(titles[0], "Down Return"));
        WindowGeometry box;
        ASSERT_TRUE(WaitForWindow("Предупреждение", true, &box)) << "no question before the Open dialog";
        ASSERT_TRUE(WaitForKeyboard("Предупреждение")) << "the question did not take the keyboard";
        // A character cell well inside the box, another each round; the
        // pointer goes there over the box, not over the grid.
        std::vector<std::pair<int, int>> under;
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 16; ++c) {
                const RECT cell = CharCellRect(ORIGIN, c, r);
                const int x = m_main.x + (cell.left + cell.right) / 2, y = ClientTop() + (cell.top + cell.bottom) / 2;
                if (x > box.x + 8 && x < box.x + box.width - 8 && y > box.y + 8 && y < box.y + box.height - 8)
                    under.emplace_back(c, r);
            }
        ASSERT_GT(under.size(), 2u) << "too few character cells lie under the box";
        const auto [column, row] = under[round++];
        Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, column, row)));
        Xdotool("key Tab Return");
        ASSERT_TRUE(WaitForWindow("Предупреждение", false)) << "the box did not close";
        Xdotool(std::string("type ") + digits);
        const std::uint64_t at = std::uint64_t(row) * 16 + std::uint64_t(column);
        content[at] = ByteOf(digits);
        EXPECT_TRUE(WaitForByte(path, at, content[at])) << "the digits did not go to the uncovered cell " << column
                                                        << "," << row;
    }
    EXPECT_EQ(test_support::ReadFileBytes(path), content) << "a byte changed that was not typed";
    EXPECT_TRUE(WaitForWindow("Varnel:  " + path, true)) << "the file did not stay open";
}

INSTANTIATE_TEST_SUITE_P(Pointer, UncoveredCell, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "UnderAWindowManager" : "Bare");
                         });

// Keys typed right after the key that closes a box, at once or while the
// program is stopped and has taken none of them, go where the keyboard goes
// back to: the cell that had it before the box, which takes the byte's
// second digit.
struct ClosingKeys {
    const char* name;
    int title;            // the menu that brings the box up
    const char* choose;   // keys in that menu
    const char* caption;  // the box's
    const char* close;    // keys that close it, or the name of a button clicked
    bool stopped;         // while the keys are sent
    bool windowManager;
    bool clicked = false;
};

void PrintTo(const ClosingKeys& k, std::ostream* os) { *os << k.name; }

class KeysAfterABox : public WithHighBytesOpen, public testing::WithParamInterface<ClosingKeys> {};

TEST_P(KeysAfterABox, DigitTypedWhileItClosesGoesToTheCellThatHadTheKeyboard)
{
    const ClosingKeys& k = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithHighBytes(k.windowManager, 320));
    if (IsSkipped())
        return;
    std::vector<std::uint8_t>& content = m_content;
    const std::string& path = m_path;
    const std::vector<int> titles = MenuTitleCentres();
    ASSERT_EQ(titles.size(), 3u);
    for (int column : {5, 9}) {
        SCOPED_TRACE(column);
        ASSERT_NO_FATAL_FAILURE(HoverCell(column, 0));
        Xdotool("type 4");
        ASSERT_TRUE(WaitForByte(path, std::uint64_t(column), 0x04));
        ASSERT_NO_FATAL_FAILURE(ChooseByKeys(titles[std::size_t(k.title)], k.choose));
        ASSERT_TRUE(WaitForWindow(k.caption, true)) << "no box";
        ASSERT_TRUE(WaitForKeyboard(k.caption)) << "the box did not take the keyboard";
        std::string closing = std::string("key --delay 0 ") + k.close;
        if (k.clicked) {
            const CommandResult button = Reader("screen_reader.py", std::string("button ") + k.close);
            const std::size_t at = button.output.find("centre: ");
            ASSERT_TRUE(button.status == 0 && at != std::string::npos) << "no button " << k.close << "\n"
                                                                       << button.output;
            std::istringstream centre(button.output.substr(at + 8));
            int x = 0, y = 0;
            centre >> x >> y;
            closing = "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
        }
        if (k.stopped) {
            ASSERT_EQ(kill(m_program.Pid(), SIGSTOP), 0);
        }
        Xdotool(closing + " type --delay 0 1");
        if (k.stopped) {
            ASSERT_EQ(kill(m_program.Pid(), SIGCONT), 0);
        }
        EXPECT_TRUE(WaitForWindow(k.caption, false)) << "the box did not close";
        content[std::size_t(column)] = 0x41;
        EXPECT_TRUE(WaitForByte(path, std::uint64_t(column), 0x41)) << "the digit typed as the box closed was lost";
    }
    EXPECT_EQ(test_support::ReadFileBytes(path), content) << "a byte changed that was not typed";
    EXPECT_TRUE(WaitForWindow("Varnel:  " + path, true)) << "the file did not stay open";
}

INSTANTIATE_TEST_SUITE_P(InputOrder, KeysAfterABox,
                         testing::Values(ClosingKeys{"QuestionAnsweredNo", 0, "Down Return", "Предупреждение",
                                                     "Tab Return", false, false},
                                         ClosingKeys{"QuestionAnsweredNoWhileStopped", 0, "Down Return",
                                                     "Предупреждение", "Tab Return", true, false},
                                         ClosingKeys{"AboutClosedByEscapeWhileStopped", 2, "Down Return",
                                                     "О программе", "Escape", true, false},
                                         ClosingKeys{"QuestionAnsweredNoUnderAWindowManager", 0, "Down Return",
                                                     "Предупреждение", "Tab Return", false, true},
                                         ClosingKeys{"AboutClosedByEscapeUnderAWindowManager", 2, "Down Return",
                                                     "О программе", "Escape", false, true},
                                         // Stopped: a digit that comes after the box has gone goes to
                                         // the cell the box uncovered under the pointer, so only a
                                         // digit sent before the program takes the click is sure to
                                         // come before the box goes.
                                         ClosingKeys{"QuestionAnsweredNoByAClickWhileStoppedUnderAWindowManager", 0,
                                                     "Down Return", "Предупреждение", "Нет", true, true, true},
                                         ClosingKeys{"QuestionAnsweredNoWhileStoppedUnderAWindowManager", 0,
                                                     "Down Return", "Предупреждение", "Tab Return", true, true},
                                         ClosingKeys{"AboutClosedByEscapeWhileStoppedUnderAWindowManager", 2,
                                                     "Down Return", "О программе", "Escape", true, true}),
                         [](const testing::TestParamInfo<ClosingKeys>& info) { return std::string(info.param.name); });

}  // namespace
