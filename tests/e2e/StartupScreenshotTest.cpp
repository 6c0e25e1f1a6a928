// The real program under a virtual X server: its first window, captured
// to PNG, shows the empty grid in the cell colours with black frames and
// no highlight, centred on the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ProgramUnderX.h"

namespace {

namespace fs = std::filesystem;

// An RGB image read from a binary PPM.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint32_t At(int x, int y) const
    {
        const std::size_t i = (std::size_t(y) * width + x) * 3;
        return (std::uint32_t(rgb[i]) << 16) | (std::uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
    }
};

bool ReadPpm(const fs::path& path, Image* image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image->width >> image->height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255)
        return false;
    image->rgb.resize(std::size_t(image->width) * image->height * 3);
    in.read(reinterpret_cast<char*>(image->rgb.data()), std::streamsize(image->rgb.size()));
    return bool(in);
}

using StartupScreenshot = ProgramUnderX;

TEST_F(StartupScreenshot, ShowsTheEmptyGridInCellColoursWithoutHighlight)
{
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    const fs::path png = Screenshot("varnel-start");
    const fs::path ppm = m_dir / "varnel-start.ppm";
    const CommandResult convert = RunCommand("convert '" + png.string() + "' '" + ppm.string() + "'");
    ASSERT_EQ(convert.status, 0) << convert.output;
    Image image;
    ASSERT_TRUE(ReadPpm(ppm, &image));
    ASSERT_EQ(image.width, SCREEN_WIDTH);
    ASSERT_EQ(image.height, SCREEN_HEIGHT);

    // The window is the menu bar over the client surface, sized to the
    // grid and centred on the screen (no window manager draws a frame).
    EXPECT_EQ(m_main.width, CLIENT_WIDTH);
    EXPECT_GT(m_main.height, CLIENT_HEIGHT) << "no menu bar above the client area";
    EXPECT_NEAR(m_main.x, (SCREEN_WIDTH - m_main.width) / 2, 1);
    EXPECT_NEAR(m_main.y, (SCREEN_HEIGHT - m_main.height) / 2, 1);

    const int left = m_main.x;
    const int top = ClientTop();
    auto pixel = [&](int x, int y) { return image.At(left + x, top + y); };

    // Row labels and column headers: a black one-pixel frame around the
    // cell colour.
    for (int r = 0; r < GRID_ROWS; ++r) {
        const RECT cell = RowLabelRect(ORIGIN, r);
        EXPECT_EQ(Hex(pixel(cell.left, cell.top + 8)), Hex(BLACK)) << "row label " << r;
        EXPECT_EQ(Hex(pixel(cell.right - 1, cell.top + 8)), Hex(BLACK)) << "row label " << r;
        EXPECT_EQ(Hex(pixel(cell.left + 30, cell.top)), Hex(BLACK)) << "row label " << r;
        EXPECT_EQ(Hex(pixel(cell.left + 30, cell.bottom - 1)), Hex(BLACK)) << "row label " << r;
        EXPECT_EQ(Hex(pixel(cell.left + 1, cell.top + 1)), Hex(CELL_RGB)) << "row label " << r;
    }
    for (int c = 0; c < GRID_COLS; ++c) {
        const RECT cell = ColumnHeaderRect(ORIGIN, c);
        EXPECT_EQ(Hex(pixel(cell.left, cell.top + 8)), Hex(BLACK)) << "column header " << c;
        EXPECT_EQ(Hex(pixel(cell.right - 1, cell.top + 8)), Hex(BLACK)) << "column header " << c;
        EXPECT_EQ(Hex(pixel(cell.left + 10, cell.top)), Hex(BLACK)) << "column header " << c;
        EXPECT_EQ(Hex(pixel(cell.left + 1, cell.top + 1)), Hex(CELL_RGB)) << "column header " << c;
    }
    // Every character cell is empty, in the cell colour: none is
    // highlighted (black) at start.
    int highlighted = 0;
    for (int c = 0; c < GRID_COLS; ++c) {
        for (int r = 0; r < GRID_ROWS; ++r) {
            const RECT cell = CharCellRect(ORIGIN, c, r);
            for (int dy : {1, 8, 14})
                for (int dx : {1, 6, 10}) {
                    const std::uint32_t p = pixel(cell.left + dx, cell.top + dy);
                    EXPECT_EQ(Hex(p), Hex(CELL_RGB)) << "character cell " << c << "," << r;
                    highlighted += p == BLACK;
                }
        }
    }
    EXPECT_EQ(highlighted, 0);
    // The hidden grid frame (207 x 166 pixels from the origin, bordered)
    // leaves no trace in the gaps between the cells it would cross.
    const int gapBelowRow0 = RowLabelRect(ORIGIN, 0).bottom;
    for (int x = ORIGIN.x + 200; x < ORIGIN.x + 215; ++x)
        EXPECT_NE(Hex(pixel(x, gapBelowRow0)), Hex(BLACK)) << "x " << x;

    EXPECT_TRUE(m_program.Running());
}

}  // namespace
