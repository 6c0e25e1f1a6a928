// The layout's arithmetic against the table of rectangles for a grid
// origin of (10, 10): left..right x top..bottom, right and bottom exclusive.
#include <gtest/gtest.h>

#include "mainwnd/ByteGridLayout.h"

namespace {

constexpr POINT ORIGIN{10, 10};

// The actual rectangle is computed while the parameter list is built, so the test body only
// compares two finished values.
struct RectCase {
    // Also becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores, as gtest requires.
    const char* name;
    RECT actual;
    RECT expected;
};

// gtest finds this by argument-dependent lookup, so a failed case prints its name instead of the
// raw bytes of the struct.
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class ByteGridLayoutTable : public testing::TestWithParam<RectCase> {};

TEST_P(ByteGridLayoutTable, SpansTheTabledPixels)
{
    const RectCase& c = GetParam();
    // The edges are compared one at a time, so a failure names the edge that is off.
    EXPECT_EQ(c.actual.left, c.expected.left);
    EXPECT_EQ(c.actual.right, c.expected.right);
    EXPECT_EQ(c.actual.top, c.expected.top);
    EXPECT_EQ(c.actual.bottom, c.expected.bottom);
}

// Expected rectangles as left, top, right, bottom.
INSTANTIATE_TEST_SUITE_P(
    Origin10x10, ByteGridLayoutTable,
    testing::Values(RectCase{"PercentLabel", PercentLabelRect(ORIGIN), {10, 10, 90, 26}},
                    RectCase{"RowLabel0", RowLabelRect(ORIGIN, 0), {10, 31, 90, 47}},
                    RectCase{"RowLabel19", RowLabelRect(ORIGIN, 19), {10, 354, 90, 370}},
                    RectCase{"ColumnHeader0", ColumnHeaderRect(ORIGIN, 0), {95, 10, 116, 26}},
                    RectCase{"ColumnHeader15", ColumnHeaderRect(ORIGIN, 15), {440, 10, 461, 26}},
                    RectCase{"HexCell0x0", HexCellRect(ORIGIN, 0, 0), {95, 31, 116, 47}},
                    RectCase{"HexCell15x19", HexCellRect(ORIGIN, 15, 19), {440, 354, 461, 370}},
                    RectCase{"CharCell0x0", CharCellRect(ORIGIN, 0, 0), {471, 31, 483, 47}},
                    RectCase{"CharCell15x19", CharCellRect(ORIGIN, 15, 19), {666, 354, 678, 370}},
                    RectCase{"EncodingLabel", EncodingLabelRect(ORIGIN), {471, 10, 571, 26}}),
    [](const testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST(ByteGridLayout, OuterEdgesLieTenRightOfTheCharactersAndElevenBelowTheRows)
{
    // Row 19 ends at 354 + 16 = 370, and 11 more gives 381.
    EXPECT_EQ(HeightProbe(ORIGIN).y, 381);
    EXPECT_EQ(WidthProbe(ORIGIN).x, 688);
    EXPECT_EQ(CharCellRect(ORIGIN, 15, 19).right + 10, WidthProbe(ORIGIN).x);
    EXPECT_EQ(RowLabelRect(ORIGIN, 19).bottom + 11, HeightProbe(ORIGIN).y);
    // The width is measured at the bottom edge of row 19.
    EXPECT_EQ(WidthProbe(ORIGIN).y, RowLabelRect(ORIGIN, 19).bottom);
}

TEST(ByteGridLayout, PitchesLeaveTheGapsBetweenCells)
{
    // Bottom is exclusive, so the difference is the number of empty pixels: row 0 ends at 47 and
    // row 1 starts at 48. The bound r + 1 keeps the last pair at rows 18 and 19.
    for (int r = 0; r + 1 < GRID_ROWS; ++r)
        EXPECT_EQ(RowLabelRect(ORIGIN, r + 1).top - RowLabelRect(ORIGIN, r).bottom, 1) << r;
    for (int c = 0; c + 1 < GRID_COLS; ++c) {
        // Column 0 ends at 116 and column 1 starts at 118.
        EXPECT_EQ(HexCellRect(ORIGIN, c + 1, 0).left - HexCellRect(ORIGIN, c, 0).right, 2) << c;
        // The character columns are closer: 483 to 484.
        EXPECT_EQ(CharCellRect(ORIGIN, c + 1, 0).left - CharCellRect(ORIGIN, c, 0).right, 1) << c;
        // The headers stand exactly above their hex column.
        EXPECT_EQ(ColumnHeaderRect(ORIGIN, c).left, HexCellRect(ORIGIN, c, 7).left) << c;
        EXPECT_EQ(ColumnHeaderRect(ORIGIN, c).right, HexCellRect(ORIGIN, c, 7).right) << c;
    }
    // The two blocks are set apart by 471 - 461.
    EXPECT_EQ(CharCellRect(ORIGIN, 0, 0).left - HexCellRect(ORIGIN, 15, 0).right, 10);
}

TEST(ByteGridLayout, EverythingMovesWithTheOrigin)
{
    // The shifts differ, 40 across and 25 down, so a mix-up of x and y would show.
    constexpr POINT moved{9 + 40, 10 + 25};
    constexpr POINT base{9, 10};
    const RECT a = CharCellRect(moved, 15, 19);
    const RECT b = CharCellRect(base, 15, 19);
    EXPECT_EQ(a.left - b.left, 40);
    EXPECT_EQ(a.top - b.top, 25);
    EXPECT_EQ(WidthProbe(moved).x - WidthProbe(base).x, 40);
    EXPECT_EQ(HeightProbe(moved).y - HeightProbe(base).y, 25);
}

TEST(ByteGridLayout, StylesAreTheTemplateNumbers)
{
    EXPECT_EQ(LABEL_STYLE, 0x50000000u);
    // Differs from the plain label in the bit 0x00800000 alone.
    EXPECT_EQ(FRAMED_LABEL_STYLE, 0x50800000u);
    EXPECT_EQ(HEX_CELL_STYLE, 0x50010001u);
}

}  // namespace
