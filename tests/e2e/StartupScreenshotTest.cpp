// The real program under a virtual X server: its first window, captured
// to PNG, shows the empty grid in the cell colours with black frames and
// no highlight, centred on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "XScreen.h"
#include "mainwnd/ByteGridLayout.h"

namespace {

namespace fs = std::filesystem;

constexpr int SCREEN_WIDTH = 1280;
constexpr int SCREEN_HEIGHT = 1024;
constexpr POINT ORIGIN{9, 10};
// The client surface: its right and bottom edges are the window's.
constexpr int CLIENT_WIDTH = ORIGIN.x + OUTER_RIGHT;
constexpr int CLIENT_HEIGHT = ORIGIN.y + OUTER_BOTTOM;

constexpr std::uint32_t CELL_RGB = 0xE6FFFF;  // CELL_BK_NORMAL 0xFFFFE6 as RGB
constexpr std::uint32_t BLACK = 0x000000;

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

std::string Hex(std::uint32_t rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

class StartupScreenshot : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/varnel-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ASSERT_TRUE(m_display.Start(SCREEN_WIDTH, SCREEN_HEIGHT)) << "Xvfb did not start";
    }

    void TearDown() override
    {
        m_program.Stop();
        m_display.Stop();
        if (const char* keep = std::getenv("VARNEL_KEEP_SCREENSHOTS")) {
            std::error_code ignored;
            fs::copy(m_dir, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
        }
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    VirtualDisplay m_display;
    ChildProcess m_program;
};

TEST_F(StartupScreenshot, ShowsTheEmptyGridInCellColoursWithoutHighlight)
{
    ASSERT_TRUE(m_program.Start({VARNEL_EXE},
                                {"DISPLAY=" + m_display.Name(), "QT_QPA_PLATFORM=xcb"}));
    XScreen screen(m_display.Name());
    ASSERT_TRUE(screen.IsOpen());

    // Wait for the window, then for its first painted frame: the first
    // character cell in the cell colour.
    WindowGeometry window;
    bool painted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!painted && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(m_program.Running()) << "varnel ended before showing its window";
        if (screen.FindWindow("Varnel", &window)) {
            const int clientTop = window.y + window.height - CLIENT_HEIGHT;
            const RECT cell = CharCellRect(ORIGIN, 0, 0);
            painted = screen.RootPixel(window.x + cell.left + 1, clientTop + cell.top + 1) ==
                      CELL_RGB;
        }
        if (!painted)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(painted) << "no painted Varnel window within 30 s";

    const fs::path png = m_dir / "varnel-start.png";
    const fs::path ppm = m_dir / "varnel-start.ppm";
    const CommandResult shot =
        RunCommand("import -display " + m_display.Name() + " -window root '" + png.string() + "'");
    ASSERT_EQ(shot.status, 0) << shot.output;
    const CommandResult convert = RunCommand("convert '" + png.string() + "' '" + ppm.string() + "'");
    ASSERT_EQ(convert.status, 0) << convert.output;
    Image image;
    ASSERT_TRUE(ReadPpm(ppm, &image));
    ASSERT_EQ(image.width, SCREEN_WIDTH);
    ASSERT_EQ(image.height, SCREEN_HEIGHT);

    // The window is the menu bar over the client surface, sized to the
    // grid and centred on the screen (no window manager draws a frame).
    EXPECT_EQ(window.width, CLIENT_WIDTH);
    EXPECT_GT(window.height, CLIENT_HEIGHT) << "no menu bar above the client area";
    EXPECT_NEAR(window.x, (SCREEN_WIDTH - window.width) / 2, 1);
    EXPECT_NEAR(window.y, (SCREEN_HEIGHT - window.height) / 2, 1);

    const int left = window.x;
    const int top = window.y + window.height - CLIENT_HEIGHT;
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
