// Paging through a sparse 5 GiB file in the real program with real keys:
// where the view stands after each key is read back from the file, by a
// byte typed over a character cell of the page; the row addresses beyond
// 4 GiB stay inside their frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

using LargeFileNavigation = ProgramUnderX;

TEST_F(LargeFileNavigation, KeysMoveTheViewAcrossFiveGibAndTheAddressesFit)
{
    test_support::TempDir dir;
    const std::uint64_t length = std::uint64_t(5) << 30;
    const std::string path = dir.CreateSparseFile("big.bin", length);
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main));

    // Hovers a character cell and types two digits over its byte; each step
    // uses another cell, since the pointer must move to report a hover.
    auto typeAt = [&](int column, int row, const std::string& digits) {
        ASSERT_NO_FATAL_FAILURE(HoverCell(column, row));
        Xdotool("type --delay 30 " + digits);
    };
    struct Step {
        const char* keys;
        int column, row;
        const char* digits;
        std::uint64_t offset;  // of that cell's byte after the keys
        std::uint8_t value;
    };
    const std::uint64_t end = length - PAGE_SIZE;
    const Step steps[] = {
        {"End", 15, 19, "7E", length - 1, 0x7E},        // the last byte in the last cell
        {"Down", 13, 19, "22", end + 317, 0x22},        // no row beyond the end
        {"Up", 14, 19, "33", end - 16 + 318, 0x33},
        {"Next", 0, 0, "44", end - 16 + PAGE_STEP, 0x44},  // the last page may run past the end
        {"Home", 1, 0, "55", 1, 0x55},
        {"Prior", 2, 0, "66", 2, 0x66},                  // no page before the first
        {"Down Down Up", 3, 0, "77", 16 + 3, 0x77},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        Xdotool(std::string("key --delay 30 ") + s.keys);
        typeAt(s.column, s.row, s.digits);
        EXPECT_TRUE(WaitForByte(path, s.offset, s.value)) << "offset " << s.offset;
        if (s.offset == length - 1) {
            // Eleven characters from 0x13FFFFEC0 on: a blank pixel column
            // stays between the text and each side of the frame (row 19 is
            // highlighted, so blank is whatever the label's background is).
            for (int r = 0; r < GRID_ROWS; ++r) {
                const RECT label = RowLabelRect(ORIGIN, r);
                const int w = label.right - label.left, h = label.bottom - label.top;
                const std::vector<std::uint32_t> pixels = CaptureClient(label);
                ASSERT_EQ(pixels.size(), std::size_t(w) * h);
                auto at = [&](int x, int y) { return pixels[std::size_t(y) * w + x]; };
                const std::uint32_t background = at(w / 2, 1);
                int text = 0;
                for (int y = 1; y < h - 1; ++y) {
                    EXPECT_EQ(Hex(at(1, y)), Hex(background)) << "row " << r << " y " << y;
                    EXPECT_EQ(Hex(at(w - 2, y)), Hex(background)) << "row " << r << " y " << y;
                    for (int x = 2; x < w - 2; ++x)
                        text += at(x, y) != background;
                }
                EXPECT_GT(text, 50) << "no address in row label " << r;
            }
            Screenshot("varnel-5gib-end");
        }
    }

    // Page Down held down: every one of 50 key presses is one page.
    Xdotool("key Home");
    Xdotool("key --repeat 50 --delay 10 Next");
    typeAt(4, 0, "88");
    EXPECT_TRUE(WaitForByte(path, 50 * PAGE_STEP + 4, 0x88));

    EXPECT_EQ(test_support::FileSize(path), length);
    EXPECT_EQ(test_support::ReadFileBytesAt(path, length - 2, 1).at(0), 0);
    EXPECT_EQ(test_support::ReadFileBytesAt(path, 0, 1).at(0), 0);
}

}  // namespace
