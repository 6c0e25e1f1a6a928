// Отображение > Кодировка символов in the real program, chosen with real
// X input over a file of all 256 byte values: DOS draws the upper half in
// the OEM code page (its Cyrillic letters look exactly like the Win cells
// of the same letters, its pseudo-graphics as visible look-alikes), leaves
// the lower half alone, and Win brings back every cell as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"

namespace {

using EncodingSwitch = ProgramUnderX;
using Pixels = std::vector<std::uint32_t>;

bool HasInk(const Pixels& pixels)
{
    for (std::uint32_t p : pixels)
        if (IsInk(p))
            return true;
    return false;
}

TEST_F(EncodingSwitch, DosDrawsTheUpperHalfInTheOemCodePageAndWinRestoresIt)
{
    test_support::TempDir dir;
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(char(b));
    const std::string path = dir.CreateFile("all.bin", bytes);
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    const std::vector<int> titles = MenuTitleCentres();
    ASSERT_EQ(titles.size(), 3u);
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main));

    // Byte b stands in column b % 16 of row b / 16.
    auto cell = [&](int b) { return CaptureClient(CharCellRect(ORIGIN, b % 16, b / 16)); };
    auto all = [&] {
        std::vector<Pixels> cells;
        for (int b = 0; b < 256; ++b)
            cells.push_back(cell(b));
        return cells;
    };
    ASSERT_TRUE(WaitUntil([&] { return HasInk(cell(0xFF)); })) << "the page is not drawn";
    const std::vector<Pixels> win = all();
    const Pixels winLabel = CaptureClient(EncodingLabelRect(ORIGIN));
    // In Win, 0x80 is Ђ and 0xC0 is А; the cells are drawn from the first
    // row, so the last byte tells when a switch is on the screen.
    ASSERT_TRUE(win[0x80] != win[0xC0]);

    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(titles[1], "Down Right Down Return"));  // DOS
    ASSERT_TRUE(WaitUntil([&] { return cell(0xFF) != win[0xFF]; })) << "DOS changed nothing";
    const std::vector<Pixels> dos = all();
    Screenshot("varnel-dos");
    for (int b = 0; b < 0x80; ++b)
        EXPECT_TRUE(dos[b] == win[b]) << "byte " << b << " changed with the encoding";
    // Code page 866 А..Я, а..п and р..я are 1251's C0..DF, E0..EF and F0..FF.
    for (int b = 0; b < 32; ++b)
        EXPECT_TRUE(dos[0x80 + b] == win[0xC0 + b]) << "byte " << 0x80 + b;
    for (int b = 0; b < 16; ++b) {
        EXPECT_TRUE(dos[0xA0 + b] == win[0xE0 + b]) << "byte " << 0xA0 + b;
        EXPECT_TRUE(dos[0xE0 + b] == win[0xF0 + b]) << "byte " << 0xE0 + b;
    }
    // The box-drawing characters, which 1251 lacks, show as something.
    for (int b = 0xB0; b < 0xE0; ++b)
        EXPECT_TRUE(HasInk(dos[b])) << "byte " << b << " is blank in DOS";
    EXPECT_TRUE(CaptureClient(EncodingLabelRect(ORIGIN)) != winLabel) << "the label still reads Win";

    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(titles[1], "Down Right Return"));  // Win
    ASSERT_TRUE(WaitUntil([&] { return cell(0xFF) == win[0xFF]; })) << "Win did not come back";
    const std::vector<Pixels> back = all();
    for (int b = 0; b < 256; ++b)
        EXPECT_TRUE(back[b] == win[b]) << "byte " << b;
    EXPECT_TRUE(CaptureClient(EncodingLabelRect(ORIGIN)) == winLabel);
}

}  // namespace
