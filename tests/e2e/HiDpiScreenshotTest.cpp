// At QT_SCALE_FACTOR=2 the window is twice its size in device pixels and
// draws its text at the device resolution: the cells, frames and
// backgrounds are those of the scale-1 window enlarged twice, but the
// letters are not an enlargement of the scale-1 letters.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ProgramUnderX.h"

namespace {

constexpr int SCALE = 2;

// The client area's pixels, row by row, at a scale.
struct ClientImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

class HiDpiScreenshot : public ProgramUnderX {
protected:
    // The scaled window needs a wider screen than the others.
    HiDpiScreenshot() { m_screenWidth = 1600; }

    // Starts the program at the scale, takes its client area once it is at
    // rest, and stops it again.
    ClientImage StartAndCapture(int scale, WindowGeometry* window)
    {
        ClientImage image;
        StartAndWaitForPaint({.scale = scale});
        if (HasFatalFailure())
            return image;
        *window = m_main;
        image.width = CLIENT_WIDTH * scale;
        image.height = CLIENT_HEIGHT * scale;
        image.pixels = CaptureAtRest(m_main.x, ClientTop(), image.width, image.height);
        Screenshot("varnel-scale-" + std::to_string(scale));
        m_program.Stop();
        EXPECT_TRUE(WaitForWindow("Varnel", false)) << "the window stayed after the program ended";
        return image;
    }
};

TEST_F(HiDpiScreenshot, DoublesTheWindowAndDrawsTextAtDeviceResolution)
{
    WindowGeometry small, large;
    const ClientImage one = StartAndCapture(1, &small);
    ASSERT_FALSE(HasFatalFailure());
    const ClientImage two = StartAndCapture(SCALE, &large);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(one.pixels.size(), std::size_t(one.width) * one.height) << "scale 1 not captured";
    ASSERT_EQ(two.pixels.size(), std::size_t(two.width) * two.height) << "scale 2 not captured";

    EXPECT_EQ(large.width, SCALE * small.width);
    EXPECT_EQ(large.height, SCALE * small.height);
    // The scale-1 image enlarged by nearest-neighbour sampling.
    auto enlarged = [&](int x, int y) { return one.At(x / SCALE, y / SCALE); };

    // Backgrounds and frames: every pixel of every character cell (empty
    // with no file open), frame included, is the enlargement's.
    int cellMismatches = 0;
    for (int c = 0; c < GRID_COLS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r) {
            const RECT cell = CharCellRect(ORIGIN, c, r);
            for (int y = cell.top * SCALE; y < cell.bottom * SCALE; ++y)
                for (int x = cell.left * SCALE; x < cell.right * SCALE; ++x)
                    cellMismatches += two.At(x, y) != enlarged(x, y);
        }
    EXPECT_EQ(cellMismatches, 0) << "character cells differ from the scale-1 window enlarged";
    for (int c = 0; c < GRID_COLS; ++c) {
        const RECT header = ColumnHeaderRect(ORIGIN, c);
        // The frame is two device pixels wide, black, around the cell colour.
        for (int d : {0, 1})
            EXPECT_EQ(Hex(two.At(header.left * SCALE + d, header.top * SCALE + 10)), Hex(BLACK))
                << "header " << c;
        EXPECT_EQ(Hex(two.At(header.left * SCALE + 2, header.top * SCALE + 2)), Hex(CELL_RGB))
            << "header " << c;
    }

    // Text: inside each column header's frame, its two digits in ink, not
    // the scale-1 glyphs enlarged; an enlargement is uniform in every 2 x 2
    // block, letters drawn at the device resolution are not.
    for (int c = 0; c < GRID_COLS; ++c) {
        const RECT header = ColumnHeaderRect(ORIGIN, c);
        int ink = 0, differing = 0, mixedBlocks = 0;
        for (int y = (header.top + 1) * SCALE; y < (header.bottom - 1) * SCALE; y += SCALE)
            for (int x = (header.left + 1) * SCALE; x < (header.right - 1) * SCALE; x += SCALE) {
                bool mixed = false;
                for (int dy = 0; dy < SCALE; ++dy)
                    for (int dx = 0; dx < SCALE; ++dx) {
                        const std::uint32_t p = two.At(x + dx, y + dy);
                        ink += IsInk(p);
                        differing += p != enlarged(x + dx, y + dy);
                        mixed = mixed || p != two.At(x, y);
                    }
                mixedBlocks += mixed;
            }
        EXPECT_GE(ink, 20) << "header " << c << " shows no text at scale 2";
        EXPECT_GE(differing, 20) << "header " << c << ": its text is the scale-1 text enlarged";
        EXPECT_GE(mixedBlocks, 10) << "header " << c << ": its text is drawn at the logical resolution";
    }
}

}  // namespace
