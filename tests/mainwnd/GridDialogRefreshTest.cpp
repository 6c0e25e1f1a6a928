// What a refresh shows for files of the sizes that matter, moved by real
// keys through the dialog's surface.
#include <cstdio>
#include <functional>

#include "GridDialogFixture.h"
#include "platform/public/CMenu.h"
#include "platform/public/CodePage.h"
#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"

namespace {

using FileByte = std::function<std::uint8_t(std::uint64_t)>;

// Two upper-case digits with a leading zero, so 10 gives "0A"; the buffer holds exactly those two
// and the terminator.
std::string HexText(std::uint8_t b)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", b);
    return text;
}

// Every cell against the file: a cell inside the file shows its byte and
// is enabled, every other reads 00 or nothing and is disabled.
void ExpectCellsShowFile(CByteGridDlg& dlg, std::uint64_t length, const FileByte& fileByte)
{
    // Mismatches are counted over the whole grid but only the first five are described, so a bad
    // refresh does not flood the log.
    int mismatches = 0;
    for (int r = 0; r < GRID_ROWS; ++r) {
        for (int c = 0; c < GRID_COLS; ++c) {
            // Offsets start from the dialog's own m_viewOffset, so this helper cannot notice a
            // view at the wrong place; tests that scroll check the offset or the row labels as
            // well. With the view at 680, row 19 and column 15 give 680 + 304 + 15 = 999.
            const std::uint64_t offset = dlg.m_viewOffset + std::uint64_t(r) * 16 + c;
            const bool inside = offset < length;
            const std::uint8_t b = inside ? fileByte(offset) : 0;
            const std::string hex = WindowText(dlg.m_hexEdits[c][r]);
            const std::string chr = LabelText(dlg.m_charLabels[c][r]);
            // The expected character is the raw byte, which holds for the Win encoding but not for
            // DOS. A string of length one also keeps a zero byte distinct from the empty text of a
            // cell past the end.
            const std::string wantChr = inside ? std::string(1, char(b)) : std::string();
            const bool ok = hex == HexText(b) && chr == wantChr &&
                            bool(dlg.m_hexEdits[c][r].IsWindowEnabled()) == inside &&
                            bool(dlg.m_charLabels[c][r].IsWindowEnabled()) == inside;
            if (!ok && ++mismatches <= 5)
                ADD_FAILURE() << "cell " << c << "," << r << " at offset " << offset
                              << (inside ? " (inside)" : " (past the end)") << ": hex '" << hex
                              << "', character length " << chr.size();
        }
    }
    EXPECT_EQ(mismatches, 0);
}

void ExpectRowLabelsFrom(CByteGridDlg& dlg, std::uint64_t first)
{
    for (int r = 0; r < GRID_ROWS; ++r) {
        char text[32];
        // Eight digits are the minimum, not the limit: 680 gives 0x000002A8, while 0x100000000
        // keeps all nine.
        std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(first + 16 * r));
        EXPECT_EQ(LabelText(dlg.m_rowLabels[r]), text) << "row " << r;
    }
}

TEST_F(GridDialogTest, ZeroLengthFileShowsNoCellsButZeroPercent)
{
    OpenFile(m_files.CreateFile("empty.bin", Bytes{}));
    ExpectCellsShowFile(m_dlg, 0, PatternByte);
    ExpectRowLabelsFrom(m_dlg, 0);
    // An open empty file reads 0%, while a closed one leaves the percent label blank, as
    // ClosingTheFileBringsBackTheEmptyView checks.
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "0%");
}

TEST_F(GridDialogTest, HundredByteFileEndsAtRowSixColumnFour)
{
    OpenFile(m_files.CreateFile("hundred.bin", PatternBytes(100)));
    ExpectCellsShowFile(m_dlg, 100, PatternByte);
    // The last byte is at offset 99 = 6 * 16 + 3, so columns 3 and 4 of row 6 lie on either side
    // of the end. The cell arrays are indexed column first.
    EXPECT_TRUE(m_dlg.m_hexEdits[3][6].IsWindowEnabled());
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[3][6]), HexText(PatternByte(99)));
    EXPECT_FALSE(m_dlg.m_hexEdits[4][6].IsWindowEnabled());
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[4][6]), "00");
    EXPECT_FALSE(m_dlg.m_charLabels[4][6].IsWindowEnabled());
    EXPECT_EQ(LabelText(m_dlg.m_charLabels[4][6]), "");
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "0%");
}

TEST_F(GridDialogTest, FileOfExactlyOnePageEnablesEveryCell)
{
    // 20 rows of 16 make 320 bytes, so the last cell, 19 * 16 + 15 = 319, holds the last byte.
    OpenFile(m_files.CreateFile("page.bin", PatternBytes(320)));
    ExpectCellsShowFile(m_dlg, 320, PatternByte);
    EXPECT_TRUE(m_dlg.m_hexEdits[15][19].IsWindowEnabled());
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "0%");
}

TEST_F(GridDialogTest, EndOfThousandByteFileShowsUnalignedRowsAndTheLastByteLast)
{
    OpenFile(m_files.CreateFile("thousand.bin", PatternBytes(1000)));
    Press(VK_END);
    // End puts the last byte in the last cell: 1000 - 320 = 680. That is 42 * 16 + 8, so the row
    // labels end in 8 and not 0; row 19 starts at 680 + 304 = 984, or 0x3D8.
    EXPECT_EQ(m_dlg.m_viewOffset, 680u);
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[0]), "0x000002A8");
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[19]), "0x000003D8");
    ExpectRowLabelsFrom(m_dlg, 680);
    ExpectCellsShowFile(m_dlg, 1000, PatternByte);
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[15][19]), HexText(PatternByte(999)));
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "100%");
}

TEST_F(GridDialogTest, PageDownThroughThousandByteFile)
{
    OpenFile(m_files.CreateFile("thousand.bin", PatternBytes(1000)));
    struct Step {
        std::uint64_t offset;
        const char* percent;
    };
    // Page Down moves 19 rows, 304 bytes, so one row stays in view. The percentages fit the offset
    // over the End position 680, cut to a whole number: 304 / 680 is 44.7% and 608 / 680 is 89.4%.
    // The third step goes past 680 and still shows 100%.
    for (const Step& step : {Step{304, "44%"}, Step{608, "89%"}, Step{912, "100%"}}) {
        Press(VK_NEXT);
        ASSERT_EQ(m_dlg.m_viewOffset, step.offset);
        ExpectRowLabelsFrom(m_dlg, step.offset);
        ExpectCellsShowFile(m_dlg, 1000, PatternByte);
        EXPECT_EQ(LabelText(m_dlg.m_percentLabel), step.percent) << step.offset;
    }
    // At 912 the file ends after row 5, column 7.
    EXPECT_TRUE(m_dlg.m_hexEdits[7][5].IsWindowEnabled());
    EXPECT_FALSE(m_dlg.m_hexEdits[8][5].IsWindowEnabled());
    EXPECT_FALSE(m_dlg.m_charLabels[0][6].IsWindowEnabled());
}

TEST_F(GridDialogTest, RowsBeyondFourGibShowEveryDigit)
{
    // 4 GiB plus one page of 320 bytes, so End lands exactly on 0x100000000, the first offset that
    // does not fit in 32 bits. The file is sparse, with only the first and last byte of that page
    // set.
    const std::uint64_t length = 0x100000140ull;
    OpenFile(SparseFileWith(m_files, "big.bin", length, {{0x100000000ull, 0x5A}, {length - 1, 0x7E}}));
    Press(VK_END);
    EXPECT_EQ(m_dlg.m_viewOffset, 0x100000000ull);
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[0]), "0x100000000");
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[19]), "0x100000130");
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[0][0]), "5A");
    EXPECT_EQ(LabelText(m_dlg.m_charLabels[0][0]), "Z");
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[15][19]), "7E");
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "100%");
    // One row up, the page straddles the 4 GiB boundary.
    Press(VK_UP);
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[0]), "0xFFFFFFF0");
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[1]), "0x100000000");
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[0][1]), "5A");
    // 0xFFFFFFF0 of 0x100000000 is just under 100 percent, so 99% shows that the value is cut, not
    // rounded.
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "99%");
}

TEST_F(GridDialogTest, ZeroByteIsAOneCharacterTextInBothEncodings)
{
    OpenFile(m_files.CreateFile("zero.bin", Bytes{0x41, 0x00, 0x42}));
    for (UINT command : {ID_ENCODING_WIN, ID_ENCODING_DOS}) {
        m_dlg.SendMessage(WM_COMMAND, command, 0);
        EXPECT_EQ(WindowText(m_dlg.m_hexEdits[1][0]), "00");
        EXPECT_TRUE(m_dlg.m_hexEdits[1][0].IsWindowEnabled());
        EXPECT_TRUE(m_dlg.m_charLabels[1][0].IsWindowEnabled());
        // The expected text is built with a length, because a plain "\0" literal would compare as
        // the empty string, which is what a cell past the end shows.
        EXPECT_EQ(LabelText(m_dlg.m_charLabels[1][0]), std::string(1, '\0')) << command;
        EXPECT_EQ(LabelText(m_dlg.m_charLabels[2][0]), "B") << command;
    }
}

TEST_F(GridDialogTest, HighBytesFollowTheEncoding)
{
    OpenFile(m_files.CreateFile("high.bin", Bytes{0x80, 0xC0, 0xE0, 0x41}));
    // Reads the label anew at each call, so it serves before and after a switch of encoding.
    auto shown = [&](int column) {
        const std::string text = LabelText(m_dlg.m_charLabels[column][0]);
        return DisplayTextToUtf8(text.data(), int(text.size()));
    };
    // Win: the bytes are characters of code page 1251.
    EXPECT_EQ(LabelText(m_dlg.m_charLabels[0][0]), "\x80");
    EXPECT_EQ(Cp1251ToUnicode(0x80), U'\u0402');
    EXPECT_EQ(shown(0), "\u0402");
    EXPECT_EQ(shown(1), "\u0410");
    EXPECT_EQ(shown(3), "A");

    // DOS: the bytes are read in code page 866 and shown through 1251.
    m_dlg.SendMessage(WM_COMMAND, ID_ENCODING_DOS, 0);
    // Byte 0x80 is U+0410 in code page 866, and that letter is 0xC0 in 1251, so the label's own
    // byte changes.
    EXPECT_EQ(LabelText(m_dlg.m_charLabels[0][0]), "\xC0");
    EXPECT_EQ(shown(0), "\u0410");
    EXPECT_EQ(shown(2), "\u0440");  // 866 0xE0 is Cyrillic small er
    EXPECT_EQ(shown(3), "A");
    // In 866 byte 0xC0 is a box-drawing character that 1251 lacks, so only the length is checked,
    // not which character stands in for it.
    EXPECT_EQ(LabelText(m_dlg.m_charLabels[1][0]).size(), 1u);
    EXPECT_EQ(LabelText(m_dlg.m_encodingLabel), "Кодировка: Dos");

    m_dlg.SendMessage(WM_COMMAND, ID_ENCODING_WIN, 0);
    EXPECT_EQ(shown(0), "\u0402");
    EXPECT_EQ(LabelText(m_dlg.m_encodingLabel), "Кодировка: Win");
}

TEST_F(GridDialogTest, SwitchingTheEncodingTouchesOnlyCharactersLabelAndChecks)
{
    const std::string path = m_files.CreateFile("page.bin", PatternBytes(400));
    OpenFile(path);
    Press(VK_DOWN);
    // A byte written behind the page is not shown until the next refresh.
    m_dlg.WriteCellByte(0, 0, 0x80);
    ASSERT_EQ(FileByteAt(path, 16), 0x80);
    const std::string hexBefore = WindowText(m_dlg.m_hexEdits[0][0]);
    const std::string rowBefore = LabelText(m_dlg.m_rowLabels[0]);
    const std::string percentBefore = LabelText(m_dlg.m_percentLabel);

    m_dlg.SendMessage(WM_COMMAND, ID_ENCODING_DOS, 0);
    CMenu* menu = m_dlg.GetMenu();
    EXPECT_EQ(menu->GetMenuState(ID_ENCODING_DOS, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(menu->GetMenuState(ID_ENCODING_WIN, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(m_dlg.m_encoding, 1);
    // The character shows the byte as last read, now in the DOS page.
    char converted[2] = {char(PatternByte(16)), 0};
    // The expected character comes from the pattern's byte at offset 16, which is 17, and not from
    // the 0x80 now in the file; a switch that read the file again would fail here. OemToCharA
    // needs terminated text, hence the second element.
    OemToCharA(converted, converted);
    EXPECT_EQ(LabelText(m_dlg.m_charLabels[0][0]), std::string(1, converted[0]));
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[0][0]), hexBefore);
    EXPECT_EQ(LabelText(m_dlg.m_rowLabels[0]), rowBefore);
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), percentBefore);

    // Choosing the checked item again runs the same steps.
    m_dlg.SendMessage(WM_COMMAND, ID_ENCODING_DOS, 0);
    EXPECT_EQ(menu->GetMenuState(ID_ENCODING_DOS, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(LabelText(m_dlg.m_encodingLabel), "Кодировка: Dos");
    // The encoding outlives the file.
    m_dlg.CloseState();
    m_dlg.RefreshView();
    EXPECT_EQ(m_dlg.m_encoding, 1);
}

TEST_F(GridDialogTest, HomeAtOffsetZeroRefreshesUpAtZeroDoesNot)
{
    const std::string path = m_files.CreateFile("page.bin", PatternBytes(320));
    OpenFile(path);
    m_dlg.WriteCellByte(3, 2, 0x41);
    Press(VK_UP);
    // Offset 2 * 16 + 3 = 35 still shows its old byte, 36 or '$', though the file now holds 0x41:
    // Up at offset 0 read nothing again.
    EXPECT_EQ(LabelText(m_dlg.m_charLabels[3][2]), std::string(1, char(PatternByte(35))));
    Press(VK_HOME);
    EXPECT_EQ(m_dlg.m_viewOffset, 0u);
    EXPECT_EQ(LabelText(m_dlg.m_charLabels[3][2]), "A");
    EXPECT_EQ(WindowText(m_dlg.m_hexEdits[3][2]), "41");
}

TEST_F(GridDialogTest, ClosingTheFileBringsBackTheEmptyView)
{
    OpenFile(m_files.CreateFile("thousand.bin", PatternBytes(1000)));
    Press(VK_END);
    m_dlg.CloseState();
    m_dlg.RefreshView();
    ExpectRowLabelsFrom(m_dlg, 0);
    ExpectCellsShowFile(m_dlg, 0, PatternByte);
    EXPECT_EQ(LabelText(m_dlg.m_percentLabel), "");
}

TEST_F(GridDialogTest, RefreshPaintsTheCellsBeforeItReturns)
{
    OpenFile(m_files.CreateFile("w.bin", Bytes{'W', 'W'}));
    m_dlg.CloseState();
    const int flushes = platform_testing::FlushCount(&m_dlg);
    auto inked = [&](const CWnd& cell) {
        const CRect r = ClientRectOf(m_dlg, cell);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += platform_testing::Pixel(&m_dlg, x, y) == 0x000000u;
        return n;
    };
    // CloseState alone leaves the old W in the image, so the zero below has to come from
    // RefreshView.
    EXPECT_GT(inked(m_dlg.m_charLabels[0][0]), 0);
    // No event loop runs between the refresh and the look at the image.
    m_dlg.RefreshView();
    EXPECT_EQ(inked(m_dlg.m_charLabels[0][0]), 0);
    // The image is repainted by now, but the unchanged count shows that nothing was flushed during
    // the refresh.
    EXPECT_EQ(platform_testing::FlushCount(&m_dlg), flushes);
}

}  // namespace
