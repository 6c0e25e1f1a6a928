// Navigation in numbers: each row is a file length, a start offset and a
// run of keys, each key with the offset it leaves and whether it asks for
// a refresh. Every navigation key returns TRUE, moved or not.
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "view/CViewState.h"

namespace {

// One key press with the offset and the refresh answer it must leave.
struct Step {
    WPARAM key;
    ULONGLONG offset;
    bool refresh;
};

// The steps run on one state, so each starts from the offset the step before it left.
struct Walk {
    const char* name;
    ULONGLONG length;
    ULONGLONG start;
    std::vector<Step> steps;
};

void PrintTo(const Walk& walk, std::ostream* os)
{
    *os << walk.name;
}

constexpr ULONGLONG k4GiBPlus100 = 0x100000064ull;

// The forward keys move only while more than 320 bytes are left from the offset. With length 1000,
// 608 leaves 392 and Page Down goes on to 912; 912 leaves 88 and it stays. Down from 679 has 321
// left, so it takes its full step to 695. Lengths 320 and 321 stand on either side of that limit.
const Walk kWalks[] = {
    {"PageDownThrough1000", 1000, 0,
     {{VK_NEXT, 304, true}, {VK_NEXT, 608, true}, {VK_NEXT, 912, true}, {VK_NEXT, 912, false}}},
    {"EndOf1000ThenPageDownStays", 1000, 0, {{VK_END, 680, true}, {VK_NEXT, 680, false}, {VK_DOWN, 680, false}}},
    {"PageUpFrom680", 1000, 680,
     {{VK_PRIOR, 376, true}, {VK_PRIOR, 72, true}, {VK_PRIOR, 0, true}, {VK_PRIOR, 0, false}}},
    {"PageUpLandsOnZero", 1000, 304, {{VK_PRIOR, 0, true}}},
    {"PageUpJustPastAStep", 1000, 305, {{VK_PRIOR, 1, true}}},
    {"UpAt8", 1000, 8, {{VK_UP, 0, true}, {VK_UP, 0, false}}},
    {"UpAt16AndAt17", 1000, 17, {{VK_UP, 1, true}, {VK_UP, 0, true}}},
    {"DownRowByRow", 1000, 0, {{VK_DOWN, 16, true}, {VK_DOWN, 32, true}}},
    {"DownStopsWhenThePageReachesTheEnd", 1000, 664, {{VK_DOWN, 680, true}, {VK_DOWN, 680, false}}},
    // The step is taken in full: the last page may reach past the end.
    {"DownPastTheEnd", 1000, 679, {{VK_DOWN, 695, true}, {VK_DOWN, 695, false}}},
    {"HomeAtZeroStillRefreshes", 1000, 0, {{VK_HOME, 0, true}, {VK_HOME, 0, true}}},
    {"HomeFromFar", 1000, 912, {{VK_HOME, 0, true}}},
    {"EndTwiceRefreshesTwice", 1000, 0, {{VK_END, 680, true}, {VK_END, 680, true}}},
    {"EndFromPastTheEndComesBack", 1000, 912, {{VK_END, 680, true}}},
    {"NoFileOpen", 0, 0,
     {{VK_NEXT, 0, false}, {VK_DOWN, 0, false}, {VK_PRIOR, 0, false}, {VK_UP, 0, false},
      {VK_END, 0, true}, {VK_HOME, 0, true}}},
    {"Length100", 100, 0,
     {{VK_NEXT, 0, false}, {VK_DOWN, 0, false}, {VK_END, 0, true}, {VK_PRIOR, 0, false}}},
    {"Length320", 320, 0, {{VK_NEXT, 0, false}, {VK_DOWN, 0, false}, {VK_END, 0, true}}},
    {"Length321", 321, 0,
     {{VK_END, 1, true}, {VK_NEXT, 1, false}, {VK_UP, 0, true}, {VK_DOWN, 16, true}, {VK_DOWN, 16, false}}},
    {"EndBeyond4GiB", k4GiBPlus100, 0,
     {{VK_END, 0xFFFFFF24ull, true}, {VK_NEXT, 0xFFFFFF24ull, false}, {VK_PRIOR, 0xFFFFFF24ull - 304, true}}},
    {"PageDownAcross4GiB", k4GiBPlus100, 0xFFFFFF00ull, {{VK_NEXT, 0x100000030ull, true}}},
    {"UpAcross4GiB", k4GiBPlus100, 0x100000008ull, {{VK_UP, 0xFFFFFFF8ull, true}}},
    {"HomeFromBeyond4GiB", k4GiBPlus100, 0x100000030ull, {{VK_HOME, 0, true}}},
};

class HandleNavKeyWalk : public ::testing::TestWithParam<Walk> {};

// Plays the keys one after another, and at the end checks that navigation changed neither the
// length nor the open mark.
TEST_P(HandleNavKeyWalk, OffsetsAndRefreshes)
{
    const Walk& walk = GetParam();
    CViewState state;
    // The fields are set by hand and no file is opened, since a key's outcome depends only on the
    // length and the offset.
    state.m_fileLength = walk.length;
    state.m_viewOffset = walk.start;
    state.m_isOpen = walk.length > 0;
    for (std::size_t i = 0; i < walk.steps.size(); ++i) {
        const Step& step = walk.steps[i];
        // 2 is neither TRUE nor FALSE, so an answer that the method forgets to write fails the
        // comparison below.
        BOOL refresh = 2;
        EXPECT_EQ(state.HandleNavKey(step.key, 0, &refresh), TRUE) << "step " << i;
        EXPECT_EQ(state.m_viewOffset, step.offset) << "step " << i;
        EXPECT_EQ(refresh, step.refresh ? TRUE : FALSE) << "step " << i;
    }
    EXPECT_EQ(state.m_fileLength, walk.length);
    EXPECT_EQ(state.m_isOpen, walk.length > 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandleNavKeyWalk, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandleNavKey, OtherKeysAreNotConsumedAndChangeNothing)
{
    // Left and Right have codes in between those of the six navigation keys, so a test by range
    // would wrongly take them. 0x125 has the low byte of Left, but is larger than a one-byte key
    // code.
    const WPARAM keys[] = {VK_LEFT, VK_RIGHT, VK_RETURN, VK_ESCAPE, VK_TAB, VK_SPACE, VK_BACK,
                           VK_INSERT, VK_DELETE, VK_F1, VK_F10, VK_SHIFT, VK_CONTROL,
                           'A', 'Z', '0', '9', 0, 0x25 + 0x100, 0xFF};
    for (const WPARAM key : keys) {
        CViewState state;
        state.m_fileLength = 1000;
        state.m_viewOffset = 304;
        BOOL refresh = 2;
        EXPECT_EQ(state.HandleNavKey(key, 0, &refresh), FALSE) << "key " << key;
        // A key that is not consumed still gets a definite FALSE as its refresh answer, so a
        // caller may read it without looking at the return value first.
        EXPECT_EQ(refresh, FALSE) << "key " << key;
        EXPECT_EQ(state.m_viewOffset, 304u) << "key " << key;
    }
}

// Repeat count, scan code and the extended bit change nothing: every
// key-down is one step.
TEST(HandleNavKey, LParamIsNotExamined)
{
    // 0x4151000F carries a repeat count of 15, yet the view must move by one page step to 304 and
    // not by fifteen.
    const LPARAM lParams[] = {0, 1, 0x00510001, 0x01490001, 0x4151000F, LPARAM(0xC0000001u)};
    for (const LPARAM lp : lParams) {
        CViewState state;
        state.m_fileLength = 1000;
        BOOL refresh = FALSE;
        EXPECT_TRUE(state.HandleNavKey(VK_NEXT, lp, &refresh));
        EXPECT_EQ(state.m_viewOffset, 304u);
        EXPECT_TRUE(refresh);
    }
}

// A null pointer only drops the answer; the key still moves the view, here to 1000 - 320 = 680.
TEST(HandleNavKey, RefreshAnswerMayBeLeftOut)
{
    CViewState state;
    state.m_fileLength = 1000;
    EXPECT_TRUE(state.HandleNavKey(VK_END, 0, nullptr));
    EXPECT_EQ(state.m_viewOffset, 680u);
}

// A cell and the file offset it must show, which is the view offset plus 16 * row + column.
struct CellCase {
    ULONGLONG viewOffset;
    int column;
    int row;
    ULONGLONG offset;
};

// The sums must be made in 64 bits throughout. 0xFFFFFFFF plus column 1 has to carry into
// 0x100000000 and not wrap to 0, and high bits already in the view offset must stay.
TEST(CellOffset, SixtyFourBitSums)
{
    const CellCase cases[] = {
        {0, 0, 0, 0},
        {0, 15, 0, 15},
        {0, 0, 1, 16},
        {0, 15, 19, 319},
        {680, 3, 2, 680 + 35},
        {0xFFFFFFF0ull, 2, 1, 0x100000002ull},
        {0xFFFFFF24ull, 15, 19, 0x100000063ull},
        {0xFFFFFFFFull, 1, 0, 0x100000000ull},
        // A view offset past 4 GiB keeps its high bits in every cell.
        {0x100000000ull, 0, 0, 0x100000000ull},
        {0x100000000ull, 3, 2, 0x100000023ull},
        {0x13FFFFEC0ull, 15, 19, 0x13FFFFFFFull},
        {0xFFFFFFFF00000000ull, 15, 19, 0xFFFFFFFF0000013Full},
    };
    for (const auto& c : cases) {
        CViewState state;
        state.m_viewOffset = c.viewOffset;
        EXPECT_EQ(state.CellOffset(c.column, c.row), c.offset)
            << std::hex << c.viewOffset << " column " << c.column << " row " << c.row;
    }
}

// The last cell of the last page is 0x100000063, one below the length, and inside; the length
// itself is outside. With length 0 even offset 0 is outside, so the rule must not work with length
// - 1, which would wrap.
TEST(CellOffset, InsideTheFileBelowItsLength)
{
    CViewState state;
    state.m_fileLength = 0x100000064ull;
    state.m_viewOffset = 0xFFFFFF24ull;
    EXPECT_TRUE(state.IsInsideFile(state.CellOffset(15, 19)));
    EXPECT_FALSE(state.IsInsideFile(0x100000064ull));
    state.m_fileLength = 0;
    EXPECT_FALSE(state.IsInsideFile(0));
}

// Built over dirty memory, so a field left uninitialised would show.
TEST(CViewStateConstruction, EmptyState)
{
    // Raw bytes have no alignment of their own to rely on, so alignas gives them the one the type
    // needs.
    alignas(CViewState) unsigned char storage[sizeof(CViewState)];
    std::memset(storage, 0xAA, sizeof storage);
    // Built in place without parentheses or braces, so that no zeroing comes before the
    // constructor and a field it skips keeps its 0xAA bytes.
    CViewState& state = *new (storage) CViewState;
    EXPECT_EQ(state.m_isOpen, FALSE);
    EXPECT_EQ(state.m_fileLength, 0u);
    EXPECT_EQ(state.m_viewOffset, 0u);
    EXPECT_EQ(std::vector<BYTE>(state.m_page, state.m_page + PAGE_SIZE), std::vector<BYTE>(PAGE_SIZE, 0));
    EXPECT_EQ(state.m_file.m_hFile, CFile::hFileNull);
    // An object built in place is not destroyed on its own when the storage goes out of scope, so
    // its destructor is called by hand.
    state.~CViewState();
}

}  // namespace
