// Pixels of the backing image: fills, frames, clipping, when painting
// happens, and where text lands.
#include <gtest/gtest.h>

#include "TestWindows.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/public/CEdit.h"
#include "platform/public/CFont.h"
#include "platform/testing/PlatformTesting.h"

using namespace platform_testing;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class PaintTest : public testing::Test {
protected:
    void SetUp() override
    {
        // What an earlier test in this process kept would stand in for
        // what this one counts.
        ForgetKeptPictures();
        ASSERT_TRUE(CreateTopLevel(m_top, 40, 40, 200, 120));
        ProcessEvents();
    }
    // Columns of a row that differ from the background colour.
    std::pair<int, int> InkSpan(int left, int right, int top, int bottom, COLORREF background)
    {
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (Pixel(&m_top, x, y) != background) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return {first, last};
    }

    // One paint of a text window, for comparisons of kept pictures with
    // drawing, in one of the two formats the labels use.
    static constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    static constexpr UINT kLeftAligned = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    struct TextCase {
        const char* text;
        COLORREF bk, fg;
        UINT format;
        CFont* font;
    };
    // The pixels of area after cell has painted c.
    std::vector<COLORREF> PaintCase(TextWnd& cell, const TextCase& c, const RECT& area)
    {
        cell.m_text = c.text;
        cell.m_bk = c.bk;
        cell.m_fg = c.fg;
        cell.m_format = c.format;
        cell.m_font = c.font;
        cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
        std::vector<COLORREF> pixels;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                pixels.push_back(Pixel(&m_top, x, y));
        return pixels;
    }
    // Every case drawn with kept pictures off, then painted twice with
    // them on: each paint must give what drawing gave, and no two cases may
    // look alike.
    template <std::size_t N>
    void ExpectPicturesAsDrawn(TextWnd& cell, const TextCase (&cases)[N], const RECT& area)
    {
        std::vector<std::vector<COLORREF>> drawn;
        SetCellImagesEnabled(false);
        for (const TextCase& c : cases)
            drawn.push_back(PaintCase(cell, c, area));
        SetCellImagesEnabled(true);
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < N; ++i)
                EXPECT_EQ(PaintCase(cell, cases[i], area), drawn[i]) << "case " << i << ", pass " << pass;
        for (std::size_t i = 1; i < N; ++i)
            EXPECT_NE(drawn[i], drawn[0]) << "case " << i << " looks like case 0";
    }
    RecordingWnd m_top;
};

TEST_F(PaintTest, ChildFillsExactlyItsClientRectangle)
{
    ColourWnd child(kRed);
    ASSERT_TRUE(CreateChild(child, m_top, 10, 20, 30, 15));
    ProcessEvents();
    EXPECT_EQ(Pixel(&m_top, 10, 20), kRed);
    EXPECT_EQ(Pixel(&m_top, 39, 34), kRed);
    EXPECT_NE(Pixel(&m_top, 9, 20), kRed);
    EXPECT_NE(Pixel(&m_top, 40, 34), kRed);
    EXPECT_NE(Pixel(&m_top, 39, 35), kRed);
}

TEST_F(PaintTest, BorderIsOneBlackPixelOutsideTheClientRectangle)
{
    ColourWnd child(kGreen);
    ASSERT_TRUE(CreateChild(child, m_top, 10, 20, 30, 15, WS_VISIBLE | WS_BORDER));
    ProcessEvents();
    CRect client;
    child.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 28);
    EXPECT_EQ(client.Height(), 13);
    for (auto [x, y] : {std::pair{10, 20}, {39, 20}, {10, 34}, {39, 34}, {25, 20}, {10, 27}})
        EXPECT_EQ(Pixel(&m_top, x, y), RGB(0, 0, 0)) << x << "," << y;
    EXPECT_EQ(Pixel(&m_top, 11, 21), kGreen);
    EXPECT_EQ(Pixel(&m_top, 38, 33), kGreen);
    EXPECT_NE(Pixel(&m_top, 9, 19), RGB(0, 0, 0));
    CRect window;
    child.GetWindowRect(&window);
    m_top.ScreenToClient(&window);
    EXPECT_EQ(window.left, 10);
    EXPECT_EQ(window.top, 20);
    EXPECT_EQ(window.right, 40);
    EXPECT_EQ(window.bottom, 35);
}

TEST_F(PaintTest, ChildrenAreClippedToTheirParent)
{
    ColourWnd parent(kBlue);
    ColourWnd child(kRed);
    ASSERT_TRUE(CreateChild(parent, m_top, 10, 10, 20, 20));
    ASSERT_TRUE(CreateChild(child, parent, 15, 15, 40, 40));  // runs past the parent
    ProcessEvents();
    EXPECT_EQ(Pixel(&m_top, 25, 25), kRed);
    EXPECT_EQ(Pixel(&m_top, 29, 29), kRed);
    EXPECT_NE(Pixel(&m_top, 30, 29), kRed);
    EXPECT_NE(Pixel(&m_top, 29, 30), kRed);
    EXPECT_EQ(Pixel(&m_top, 12, 12), kBlue);
    // Repainting the parent does not paint over the child.
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    EXPECT_EQ(Pixel(&m_top, 25, 25), kRed);
}

// Where a window paints is kept between paints: each change of where
// windows are (a move of the window or of its parent, a sibling or child
// shown or hidden) must show in the next paint.
TEST_F(PaintTest, PaintsFollowEveryChangeOfPlace)
{
    ColourWnd parent(kBlue);
    ColourWnd child(kRed);
    ASSERT_TRUE(CreateChild(parent, m_top, 10, 10, 40, 40));
    ASSERT_TRUE(CreateChild(child, parent, 5, 5, 10, 10));
    ProcessEvents();
    ASSERT_EQ(Pixel(&m_top, 15, 15), kRed);

    // The parent moves: the child goes with it, clipped to its new place.
    parent.MoveWindow(60, 20, 12, 12);
    ProcessEvents();
    EXPECT_EQ(Pixel(&m_top, 65, 25), kRed);
    EXPECT_EQ(Pixel(&m_top, 71, 31), kRed);
    EXPECT_NE(Pixel(&m_top, 72, 31), kRed);

    // The child moves within it.
    child.MoveWindow(0, 0, 4, 4);
    ProcessEvents();
    EXPECT_EQ(Pixel(&m_top, 60, 20), kRed);
    EXPECT_EQ(Pixel(&m_top, 65, 25), kBlue);

    // Hidden, the child leaves its area to the parent; shown again, the
    // parent's own paint leaves it alone.
    child.ShowWindow(SW_HIDE);
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    EXPECT_EQ(Pixel(&m_top, 60, 20), kBlue);
    child.ShowWindow(SW_SHOW);
    ProcessEvents();
    EXPECT_EQ(Pixel(&m_top, 60, 20), kRed);
    parent.m_colour = kGreen;
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    EXPECT_EQ(Pixel(&m_top, 60, 20), kRed);
    EXPECT_EQ(Pixel(&m_top, 65, 25), kGreen);
}

// A framed window painted again and again while it moves and changes size,
// from a cell's size to beyond what a cell may be and back: each paint,
// made at once, lands with its frame where the window now is.
TEST_F(PaintTest, AFramedWindowPaintsWhereItNowIsAfterEachMoveAndResize)
{
    ColourWnd parent(kBlue);
    ColourWnd cell(kGreen);
    ASSERT_TRUE(CreateChild(parent, m_top, 0, 0, 200, 120));
    ASSERT_TRUE(CreateChild(cell, parent, 10, 10, 20, 12, WS_VISIBLE | WS_BORDER));
    ProcessEvents();
    ASSERT_EQ(Pixel(&m_top, 11, 11), kGreen);
    const RECT places[] = {
        {30, 14, 50, 26},     // moved, same size
        {30, 14, 44, 30},     // resized in place
        {4, 40, 190, 110},    // too large to be kept as a cell
        {4, 40, 24, 52},      // a cell again, where the large one was
        {150, 90, 230, 130},  // partly outside the parent
    };
    for (const RECT& r : places) {
        cell.MoveWindow(&r, TRUE);
        // The parent repaints the uncovered area, then the cell paints itself.
        parent.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
        cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
        const std::string at = std::to_string(r.left) + "," + std::to_string(r.top);
        const LONG right = std::min<LONG>(r.right, 200), bottom = std::min<LONG>(r.bottom, 120);
        EXPECT_EQ(Pixel(&m_top, r.left, r.top), RGB(0, 0, 0)) << at;
        EXPECT_EQ(Pixel(&m_top, r.left + 1, r.top + 1), kGreen) << at;
        EXPECT_EQ(Pixel(&m_top, right - 2, bottom - 2), kGreen) << at;
        if (r.right <= 200 && r.bottom <= 120) {
            EXPECT_EQ(Pixel(&m_top, r.right - 1, r.bottom - 1), RGB(0, 0, 0)) << at;
            EXPECT_EQ(Pixel(&m_top, r.right, r.bottom), kBlue) << at;
        }
        EXPECT_EQ(Pixel(&m_top, r.left - 1, r.top), kBlue) << at;
        // Where it first was is the parent's again.
        EXPECT_EQ(Pixel(&m_top, 11, 11), kBlue) << at;
    }
}

// A parent of many children, like the grid: repainted alone it paints the
// gaps between them and none of them. An odd count in each row and in all
// leaves one child over at every stage of joining their rectangles.
TEST_F(PaintTest, AParentOfManyChildrenPaintsOnlyTheGapsBetweenThem)
{
    constexpr int kColumns = 7, kRows = 5, kPitch = 12, kSize = 9;
    ColourWnd parent(kBlue);
    ASSERT_TRUE(CreateChild(parent, m_top, 5, 5, 5 + kColumns * kPitch, 5 + kRows * kPitch));
    std::vector<std::unique_ptr<ColourWnd>> cells;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            cells.push_back(std::make_unique<ColourWnd>(kRed));
            ASSERT_TRUE(CreateChild(*cells.back(), parent, 2 + c * kPitch, 2 + r * kPitch, kSize, kSize));
        }
    ProcessEvents();
    parent.m_colour = kGreen;
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const int x = 5 + 2 + c * kPitch, y = 5 + 2 + r * kPitch;
            EXPECT_EQ(Pixel(&m_top, x, y), kRed) << "cell " << c << "," << r;
            EXPECT_EQ(Pixel(&m_top, x + kSize - 1, y + kSize - 1), kRed) << "cell " << c << "," << r;
            EXPECT_EQ(Pixel(&m_top, x + kSize, y), kGreen) << "right of cell " << c << "," << r;
            EXPECT_EQ(Pixel(&m_top, x, y - 1), kGreen) << "above cell " << c << "," << r;
        }
}

TEST_F(PaintTest, UpdateNowPaintsBeforeItReturnsInvalidateOnlyAtTheNextTurn)
{
    ColourWnd child(kRed);
    ASSERT_TRUE(CreateChild(child, m_top, 10, 10, 20, 20));
    ProcessEvents();
    const int flushes = FlushCount(&m_top);

    child.m_colour = kGreen;
    child.InvalidateRect(nullptr, TRUE);
    EXPECT_EQ(Pixel(&m_top, 15, 15), kRed);
    ProcessEvents();
    EXPECT_EQ(Pixel(&m_top, 15, 15), kGreen);
    EXPECT_EQ(FlushCount(&m_top), flushes + 1);

    child.m_colour = kBlue;
    child.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    EXPECT_EQ(Pixel(&m_top, 15, 15), kBlue);
    EXPECT_EQ(FlushCount(&m_top), flushes + 1);  // in the image, not yet on the screen
    ProcessEvents();
    EXPECT_EQ(FlushCount(&m_top), flushes + 2);
}

// A paint pass finds an invalid window however deep it lies and however
// its invalid neighbours came and went: a grandchild alone is painted, its
// ancestors are not (the parent only where a destroyed child was), and a
// destroyed invalid sibling leaves nothing behind that stops the next pass
// or makes it paint the others.
TEST_F(PaintTest, APaintPassPaintsTheInvalidWindowsAndOnlyThem)
{
    ColourWnd parent(kBlue), child(kRed), grandchild(kGreen);
    auto doomed = std::make_unique<ColourWnd>(kRed);
    ASSERT_TRUE(CreateChild(parent, m_top, 5, 5, 100, 60));
    ASSERT_TRUE(CreateChild(child, parent, 5, 5, 60, 40));
    ASSERT_TRUE(CreateChild(grandchild, child, 5, 5, 20, 20));
    ASSERT_TRUE(CreateChild(*doomed, parent, 70, 5, 20, 20));
    ProcessEvents();
    // Each ancestor painted last with nothing invalid below it.
    for (ColourWnd* w : {&child, &parent}) {
        w->Invalidate(FALSE);
        ProcessEvents();
    }
    const int parentPaints = parent.m_paints, childPaints = child.m_paints;

    doomed->Invalidate(FALSE);
    grandchild.m_colour = kBlue;
    grandchild.Invalidate(FALSE);
    doomed->DestroyWindow();
    doomed.reset();
    ProcessEvents();
    EXPECT_EQ(Pixel(&m_top, 5 + 5 + 5 + 2, 5 + 5 + 5 + 2), kBlue);
    EXPECT_EQ(parent.m_paints, parentPaints + 1);  // where the destroyed child was
    EXPECT_EQ(child.m_paints, childPaints);

    const int grandchildPaints = grandchild.m_paints;
    grandchild.m_colour = kRed;
    grandchild.Invalidate(FALSE);
    ProcessEvents();
    EXPECT_EQ(Pixel(&m_top, 5 + 5 + 5 + 2, 5 + 5 + 5 + 2), kRed);
    EXPECT_EQ(grandchild.m_paints, grandchildPaints + 1);
    EXPECT_EQ(parent.m_paints, parentPaints + 1);
    EXPECT_EQ(child.m_paints, childPaints);
}

// A window that changes while it paints (it invalidates itself after its
// paint DC has validated it) is painted again, as the change asks.
TEST_F(PaintTest, AnInvalidationWhilePaintingIsNotLost)
{
    class Changing : public ColourWnd {
    public:
        bool m_changeWhilePainting = false;
        LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
        {
            const LRESULT r = ColourWnd::WindowProc(message, w, l);
            if (message == WM_PAINT && m_changeWhilePainting) {
                m_changeWhilePainting = false;
                m_colour = kGreen;
                Invalidate(FALSE);
            }
            return r;
        }
    } child;
    child.m_colour = kRed;
    ASSERT_TRUE(CreateChild(child, m_top, 10, 10, 20, 20));
    ProcessEvents();
    ASSERT_EQ(Pixel(&m_top, 15, 15), kRed);
    child.m_changeWhilePainting = true;
    child.Invalidate(FALSE);
    ProcessEvents();
    ProcessEvents();
    EXPECT_EQ(Pixel(&m_top, 15, 15), kGreen);
}

// The update region is a region: what lies between two invalidated
// rectangles, and what was validated again, keeps its old pixels.
TEST_F(PaintTest, OnlyTheUpdateRegionIsRepainted)
{
    struct Case {
        const char* name;
        std::vector<RECT> invalidate;  // null rectangle: {0, 0, 0, 0} stands for the whole
        std::vector<RECT> validate;
        std::vector<POINT> green, red;  // repainted, kept
    };
    const Case cases[] = {
        {"two far apart", {{0, 0, 10, 10}, {90, 40, 100, 50}}, {}, {{5, 5}, {95, 45}}, {{50, 25}, {15, 5}, {85, 45}}},
        {"two far apart, the first validated", {{0, 0, 10, 10}, {90, 40, 100, 50}}, {{0, 0, 10, 10}}, {{95, 45}},
         {{5, 5}, {50, 25}}},
        {"one inside another, the outer validated but a strip", {{0, 0, 50, 50}, {10, 10, 20, 20}}, {{0, 0, 50, 40}},
         {{5, 45}, {45, 40}}, {{15, 15}, {5, 5}, {60, 45}}},
        {"left half validated", {{0, 0, 0, 0}}, {{0, 0, 50, 50}}, {{50, 0}, {99, 49}}, {{0, 0}, {49, 49}}},
        {"a hole validated", {{0, 0, 0, 0}}, {{40, 20, 60, 30}}, {{39, 25}, {60, 25}, {50, 19}, {50, 30}},
         {{40, 20}, {59, 29}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourWnd child(kRed);
        ASSERT_TRUE(CreateChild(child, m_top, 0, 0, 100, 50));
        ProcessEvents();
        child.m_colour = kGreen;
        for (const RECT& r : c.invalidate)
            child.InvalidateRect(r.right == 0 ? nullptr : &r, FALSE);
        for (const RECT& r : c.validate)
            child.ValidateRect(&r);
        ProcessEvents();
        for (POINT p : c.green)
            EXPECT_EQ(Pixel(&m_top, p.x, p.y), kGreen) << p.x << "," << p.y;
        for (POINT p : c.red)
            EXPECT_EQ(Pixel(&m_top, p.x, p.y), kRed) << p.x << "," << p.y;
        child.DestroyWindow();
    }
}

TEST_F(PaintTest, ValidatingTheWholeRegionPiecewiseLeavesNothingToPaint)
{
    ColourWnd child(kRed);
    ASSERT_TRUE(CreateChild(child, m_top, 0, 0, 100, 50));
    ProcessEvents();
    child.Clear();
    const RECT a{0, 0, 10, 10}, b{90, 40, 100, 50};
    child.InvalidateRect(&a, TRUE);
    child.InvalidateRect(&b, TRUE);
    child.ValidateRect(&a);
    ProcessEvents();
    EXPECT_EQ(child.Count(WM_PAINT), 1);
    child.Clear();
    child.InvalidateRect(&a, TRUE);
    child.InvalidateRect(&b, TRUE);
    child.ValidateRect(&a);
    child.ValidateRect(&b);
    ProcessEvents();
    EXPECT_EQ(child.Count(WM_PAINT), 0);
    EXPECT_EQ(child.Count(WM_ERASEBKGND), 0);
}

// Cells painted again are copied from kept pictures: each copy must be
// what drawing gives, and a change of anything that changes pixels (text,
// colours, alignment, font) must not find the picture of another state.
TEST_F(PaintTest, KeptCellPicturesAreWhatDrawingGives)
{
    CFont small, large;
    CreateTahoma(small, 14);
    CreateTahoma(large, 16);
    const TextCase cases[] = {
        {"7F", 0xFFFFE6, 0x000000, kCentred, &small},
        {"7F", 0x000000, 0xFFFFFF, kCentred, &small},
        {"7F", 0xFFFFE6, 0x0000FF, kCentred, &small},
        {"7F", 0xFFFFE6, 0x000000, kLeftAligned, &small},
        {"7F", 0xFFFFE6, 0x000000, kCentred, &large},
        {"7E", 0xFFFFE6, 0x000000, kCentred, &small},
        {"\xD0\x96", 0xFFFFE6, 0x000000, kCentred, &small},
    };
    TextWnd cell;
    ASSERT_TRUE(CreateChild(cell, m_top, 30, 30, 21, 16));
    ExpectPicturesAsDrawn(cell, cases, RECT{30, 30, 51, 46});
}

// The key of a cell holds its text of up to four bytes in a fixed room:
// texts of every length that differ only in their last byte, or only in
// their length, must each find their own picture.
TEST_F(PaintTest, KeptCellPicturesTellTextsOfEveryLengthApart)
{
    CFont font;
    CreateTahoma(font, 14);
    const TextCase cases[] = {
        {"1", 0xFFFFE6, 0x000000, kLeftAligned, &font},    {"2", 0xFFFFE6, 0x000000, kLeftAligned, &font},
        {"12", 0xFFFFE6, 0x000000, kLeftAligned, &font},   {"13", 0xFFFFE6, 0x000000, kLeftAligned, &font},
        {"123", 0xFFFFE6, 0x000000, kLeftAligned, &font},  {"124", 0xFFFFE6, 0x000000, kLeftAligned, &font},
        {"1234", 0xFFFFE6, 0x000000, kLeftAligned, &font}, {"1235", 0xFFFFE6, 0x000000, kLeftAligned, &font},
        {"12 ", 0xFFFFE6, 0x000000, kCentred, &font},      {"12", 0xFFFFE6, 0x000000, kCentred, &font},
    };
    TextWnd cell;
    ASSERT_TRUE(CreateChild(cell, m_top, 30, 30, 36, 16));
    ExpectPicturesAsDrawn(cell, cases, RECT{30, 30, 66, 46});
}

// A kept picture is copied row by row, short rows by moves of 32 bytes
// that overlap at the end: every width on either side of a move's edge
// must come out as drawn, with nothing written beside the cell.
TEST_F(PaintTest, KeptCellPicturesOfEveryWidthAreWhatDrawingGives)
{
    CFont font;
    CreateTahoma(font, 14);
    // Only the box around a picture's ink is kept: ink from edge to edge,
    // a narrow glyph, dense glyphs and a picture of no ink at all must
    // each come out whole, over whatever the cell showed before.
    const TextCase cases[] = {
        {"7F", 0xFFFFE6, 0x000000, kCentred, &font},
        {"A0", 0x000000, 0xFFFFFF, kCentred, &font},
        {"WWWWWWWWWW", 0xFFFFE6, 0x000000, kCentred, &font},
        {"WWWWWWWWWW", 0xFFFFE6, 0x000000, kLeftAligned, &font},
        {"i", 0xFFFFE6, 0x000000, kLeftAligned, &font},
        {"", 0xFFFFE6, 0x000000, kCentred, &font},
        {"\xDB\xDB\xDB\xDB", 0xFFFFE6, 0x0000FF, kLeftAligned, &font},
    };
    for (int width : {7, 8, 9, 12, 15, 16, 17, 21, 23, 24, 25, 31, 32, 33, 40, 47}) {
        SCOPED_TRACE(width);
        TextWnd cell;
        ASSERT_TRUE(CreateChild(cell, m_top, 30, 30, width, 16));
        ExpectPicturesAsDrawn(cell, cases, RECT{28, 29, 32 + width, 47});
        cell.DestroyWindow();
    }
}

// Longer lines on a plain fill (row addresses) are put together from
// pictures of their glyphs: each must be what drawing the line gives, cut
// where the line is cut, in every colour, font and alignment; a line the
// pictures cannot make (a character the face lacks) is drawn as before.
// A picture is kept for a window of one size: windows at one place that
// differ only in width or height, showing the same text, must each show
// what drawing gives them (the text centred in each).
TEST_F(PaintTest, KeptCellPicturesAreNotTakenForAnotherSize)
{
    CFont font;
    CreateTahoma(font, 14);
    const SIZE sizes[] = {{21, 16}, {22, 16}, {21, 17}, {20, 15}};
    const auto paint = [&](const SIZE& size) {
        TextWnd cell;
        EXPECT_TRUE(CreateChild(cell, m_top, 30, 30, size.cx, size.cy));
        const std::vector<COLORREF> pixels =
            PaintCase(cell, TextCase{"7F", 0xFFFFE6, 0x000000, kCentred, &font}, RECT{30, 30, 30 + size.cx, 30 + size.cy});
        cell.DestroyWindow();
        return pixels;
    };
    std::vector<std::vector<COLORREF>> drawn;
    SetCellImagesEnabled(false);
    for (const SIZE& size : sizes)
        drawn.push_back(paint(size));
    SetCellImagesEnabled(true);
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < std::size(sizes); ++i)
            EXPECT_EQ(paint(sizes[i]), drawn[i]) << sizes[i].cx << " x " << sizes[i].cy << ", pass " << pass;
}

TEST_F(PaintTest, LinesFromGlyphPicturesAreWhatDrawingGives)
{
    CFont small, large;
    CreateTahoma(small, 14);
    CreateTahoma(large, 18);
    const TextCase cases[] = {
        {"0x00000130", 0xFFFFE6, 0x000000, kCentred, &small},
        {"0x00000130", 0x000000, 0xFFFFFF, kCentred, &small},
        {"0x00000130", 0xFFFFE6, 0x000000, kLeftAligned, &small},
        {"0x0000000FFFFFFF20", 0xFFFFE6, 0x000000, kCentred, &small},  // cut on both sides
        {"0x0000000FFFFFFF20", 0xFFFFE6, 0x000000, kLeftAligned, &small},  // cut on the right
        {"0x1234ABCD", 0xFFFFE6, 0x0000FF, kCentred, &large},
        {"\xCA\xEE\xE4\xE8\xF0\xEE\xE2\xEA\xE0: Win", 0xF0F0F0, 0x000000, kLeftAligned, &small},
        {"\x01\x02\x03\x04\x05\x06", 0xFFFFE6, 0x000000, kCentred, &small},  // blanks
        {"\xE2\x82\xAC\xE2\x96\x88 \xE4\xB8\x80\xE4\xBA\x8C", 0xFFFFE6, 0x000000, kCentred, &small},
    };
    TextWnd cell;
    ASSERT_TRUE(CreateChild(cell, m_top, 30, 30, 77, 18));
    const std::size_t before = KeptGlyphPictureBytes();
    ExpectPicturesAsDrawn(cell, cases, RECT{28, 28, 109, 50});
    EXPECT_GT(KeptGlyphPictureBytes(), before) << "no line came from glyph pictures";
}

// A line from glyph pictures fills its window 64 and then 16 bytes at a
// time and copies each glyph's rows by moves of 8, 16 or 32 bytes that
// overlap at the end: every window width on either side of a store's
// edge, and glyphs from narrow to wide (rows on either side of 32 and 64
// bytes), must come out as drawn, with nothing written beside the window.
TEST_F(PaintTest, LinesFromGlyphPicturesOfEveryWidthAreWhatDrawingGives)
{
    CFont small, middle, large, huge;
    CreateTahoma(small, 11);
    CreateTahoma(middle, 16);
    CreateTahoma(large, 22);
    CreateTahoma(huge, 40);
    const TextCase cases[] = {
        {"0x0000FF10", 0xFFFFE6, 0x000000, kLeftAligned, &small},
        {"0x0000FF10", 0xFFFFE6, 0x000000, kCentred, &middle},
        {"0x0000FF10", 0x000000, 0xFFFFFF, kCentred, &large},
        {"0x0000FF10", 0xE6FFFF, 0x0000FF, kLeftAligned, &huge},
    };
    for (int width : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 20, 21, 31, 32, 33, 48, 77}) {
        SCOPED_TRACE(width);
        TextWnd cell;
        ASSERT_TRUE(CreateChild(cell, m_top, 30, 30, width, 44));
        ExpectPicturesAsDrawn(cell, cases, RECT{28, 28, 32 + width, 76});
        cell.DestroyWindow();
    }
}

TEST_F(PaintTest, KeptGlyphPicturesStayWithinTheirBound)
{
    TextWnd cell;
    ASSERT_TRUE(CreateChild(cell, m_top, 0, 0, 150, 16));
    cell.m_text = "0123456789ABCDEFx";
    cell.m_format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    std::size_t most = 0;
    for (COLORREF fg = 0; fg < 1500; ++fg) {
        cell.m_fg = fg;
        cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
        most = std::max(most, KeptGlyphPictureBytes());
    }
    // Let go before a line once past the bound, never within one.
    EXPECT_GT(most, KeptGlyphPictureBudget() / 2);
    EXPECT_LE(most, KeptGlyphPictureBudget() + 32 * 1024);
}

TEST_F(PaintTest, KeptCellPicturesStayWithinTheirBound)
{
    TextWnd cell;
    ASSERT_TRUE(CreateChild(cell, m_top, 0, 0, 40, 16));
    CString text;
    for (unsigned i = 0; i < 5000; ++i) {
        text.Format("%u", i);
        cell.m_text = text;
        cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    }
    EXPECT_GT(KeptCellImageBytes(), KeptCellImageBudget() / 2);
    EXPECT_LE(KeptCellImageBytes(), KeptCellImageBudget());
}

// A window whose surface changes scale (a move to a screen of another
// device pixel ratio) shows what a fresh paint there gives: no picture kept
// at one scale stands in at another.
TEST_F(PaintTest, APaintAtAnotherScaleIsWhatDrawingGivesThere)
{
    CFont tahoma;
    CreateTahoma(tahoma, 13);
    TextWnd cells[3];
    const char* texts[] = {"A7", "0F", "x"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(CreateChild(cells[i], m_top, 10 + 30 * i, 10, 24, 16));
        cells[i].m_text = texts[i];
        cells[i].m_font = &tahoma;
        cells[i].m_bk = RGB(255, 255, 200 + 20 * i);
    }
    // An edit keys its pictures itself.
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_CENTER, RECT{10, 40, 31, 56}, &m_top, 7));
    edit.SetWindowText("3C");
    const auto paintAll = [&] {
        m_top.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return DevicePixels(&m_top);
    };
    paintAll();
    paintAll();  // the cells now come from kept pictures
    for (const double scale : {2.0, 1.0, 3.0}) {
        SetSurfaceScale(&m_top, scale);
        ASSERT_EQ(SurfaceWidth(&m_top), 200);
        const std::vector<std::uint32_t> moved = paintAll();
        SetCellImagesEnabled(false);
        const std::vector<std::uint32_t> drawn = paintAll();
        SetCellImagesEnabled(true);
        ASSERT_EQ(drawn.size(), std::size_t(200 * scale) * std::size_t(120 * scale));
        // Not EXPECT_EQ: a failure would print the surface.
        EXPECT_TRUE(moved == drawn) << "at scale " << scale;
        EXPECT_TRUE(paintAll() == drawn) << "kept at scale " << scale;
    }
}

// A change of one small window reaches the screen alone, not the window.
TEST_F(PaintTest, ASmallChangeFlushesOnlyItsRectangle)
{
    ColourWnd left(kRed), right(kRed);
    ASSERT_TRUE(CreateChild(left, m_top, 10, 10, 20, 16));
    ASSERT_TRUE(CreateChild(right, m_top, 150, 90, 20, 16, WS_VISIBLE | WS_BORDER));
    ProcessEvents();
    const int flushes = FlushCount(&m_top);
    left.m_colour = kGreen;
    left.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    ProcessEvents();
    EXPECT_EQ(FlushCount(&m_top), flushes + 1);
    EXPECT_EQ(LastFlushArea(&m_top), 20 * 16);
    // A framed window sends its frame with it; two changes in one turn
    // send what holds both.
    right.m_colour = kGreen;
    right.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    ProcessEvents();
    EXPECT_EQ(LastFlushArea(&m_top), 20 * 16);
    left.Invalidate(FALSE);
    right.Invalidate(FALSE);
    ProcessEvents();
    EXPECT_EQ(FlushCount(&m_top), flushes + 3);
    EXPECT_EQ(LastFlushArea(&m_top), (170 - 10) * (106 - 10));
}

// What reaches the screen is what was painted, kept across the toolkit's
// own repaints: a resize, which gives it a new store, and a hide and show.
TEST_F(PaintTest, TheScreenShowsThePaintedPixelsAcrossAResizeAndAHide)
{
    ColourWnd child(kRed);
    ASSERT_TRUE(CreateChild(child, m_top, 10, 10, 20, 20));
    ProcessEvents();
    EXPECT_EQ(ScreenPixel(&m_top, 15, 15), kRed);
    EXPECT_EQ(ScreenPixel(&m_top, 5, 5), Pixel(&m_top, 5, 5));

    child.m_colour = kBlue;
    child.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    EXPECT_EQ(Pixel(&m_top, 15, 15), kBlue);
    ProcessEvents();
    EXPECT_EQ(ScreenPixel(&m_top, 15, 15), kBlue);

    m_top.MoveWindow(40, 40, 260, 170, TRUE);
    ProcessEvents();
    child.m_colour = kGreen;
    child.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    ProcessEvents();
    EXPECT_EQ(ScreenPixel(&m_top, 15, 15), kGreen);
    for (const POINT p : {POINT{5, 5}, POINT{240, 140}, POINT{100, 60}})
        EXPECT_EQ(ScreenPixel(&m_top, p.x, p.y), Pixel(&m_top, p.x, p.y)) << p.x << "," << p.y;

    m_top.ShowWindow(SW_HIDE);
    ProcessEvents();
    m_top.ShowWindow(SW_SHOW);
    ProcessEvents();
    EXPECT_EQ(ScreenPixel(&m_top, 15, 15), kGreen);
    EXPECT_EQ(ScreenPixel(&m_top, 240, 140), Pixel(&m_top, 240, 140));
}

TEST_F(PaintTest, AllChildrenReachesEveryDescendant)
{
    ColourWnd child(kRed), grandchild(kRed);
    ASSERT_TRUE(CreateChild(child, m_top, 10, 10, 40, 40));
    ASSERT_TRUE(CreateChild(grandchild, child, 5, 5, 10, 10));
    ProcessEvents();
    child.m_colour = grandchild.m_colour = kGreen;
    m_top.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(Pixel(&m_top, 12, 12), kGreen);  // the child
    EXPECT_EQ(Pixel(&m_top, 17, 17), kGreen);  // the grandchild
}

TEST_F(PaintTest, ManyImmediatePaintsCostOneFlush)
{
    std::vector<std::unique_ptr<ColourWnd>> cells;
    for (int i = 0; i < 20; ++i) {
        cells.push_back(std::make_unique<ColourWnd>(kRed));
        ASSERT_TRUE(CreateChild(*cells.back(), m_top, 5 * i, 0, 5, 5));
    }
    ProcessEvents();
    const int flushes = FlushCount(&m_top);
    for (auto& c : cells) {
        c->m_colour = kGreen;
        c->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    }
    ProcessEvents();
    EXPECT_EQ(FlushCount(&m_top), flushes + 1);
    EXPECT_EQ(Pixel(&m_top, 97, 2), kGreen);
}

TEST_F(PaintTest, LeftAlignedTextStartsAtTheLeftCentredTextInTheMiddle)
{
    TextWnd left, centred;
    left.m_text = centred.m_text = "Win";
    left.m_format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    ASSERT_TRUE(CreateChild(left, m_top, 0, 0, 100, 16));
    ASSERT_TRUE(CreateChild(centred, m_top, 0, 20, 100, 16));
    ProcessEvents();
    auto [l0, l1] = InkSpan(0, 100, 0, 16, 0xFFFFFF);
    auto [c0, c1] = InkSpan(0, 100, 20, 36, 0xFFFFFF);
    ASSERT_GE(l0, 0);
    ASSERT_GE(c0, 0);
    EXPECT_LE(l0, 2);
    EXPECT_NEAR((c0 + c1) / 2.0, 50.0, 2.0);
    EXPECT_NEAR(c1 - c0, l1 - l0, 1);
}

TEST_F(PaintTest, TextIsClippedToItsRectangle)
{
    TextWnd wide;
    wide.m_text = "WWWWWWWWWWWWWWWWWWWW";
    ASSERT_TRUE(CreateChild(wide, m_top, 50, 50, 20, 16));
    ProcessEvents();
    const COLORREF face = Pixel(&m_top, 0, 119);
    auto [i0, i1] = InkSpan(40, 80, 50, 66, face);
    EXPECT_EQ(i0, 50);  // nothing drawn outside the window's edges
    EXPECT_EQ(i1, 69);
    for (int y = 50; y < 66; ++y) {
        EXPECT_EQ(Pixel(&m_top, 49, y), face);
        EXPECT_EQ(Pixel(&m_top, 70, y), face);
    }
    auto [t0, t1] = InkSpan(50, 70, 50, 66, 0xFFFFFF);
    EXPECT_GE(t0, 50);
    EXPECT_LE(t1, 69);
    EXPECT_GT(t1, t0);
}

TEST_F(PaintTest, OddTextsDrawWithoutHarm)
{
    TextWnd cell;
    ASSERT_TRUE(CreateChild(cell, m_top, 0, 0, 12, 16));
    const char zero[1] = {0};
    for (CString text : {CString(zero, 1), CString("\x01"), CString("\t\r\n"), CString("\xC0"), CString("\xFF\x98")}) {
        cell.m_text = text;
        cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    }
    cell.m_text = "";
    cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    EXPECT_EQ(InkSpan(0, 12, 0, 16, 0xFFFFFF).first, -1);  // an empty text: background only
}

TEST_F(PaintTest, ControlCharactersDrawAsBlanks)
{
    TextWnd cell;
    ASSERT_TRUE(CreateChild(cell, m_top, 0, 0, 12, 16));
    const char zero[1] = {0};
    // 0x98 is undefined in 1251 and reads as the C1 control U+0098.
    for (CString text : {CString(zero, 1), CString("\x01"), CString("\x1F"), CString("\x7F"), CString("\x98")}) {
        cell.m_text = text;
        cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
        EXPECT_EQ(InkSpan(0, 12, 0, 16, 0xFFFFFF).first, -1) << "byte " << int(BYTE(text[0]));
    }
    cell.m_text = "A";
    cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    EXPECT_GE(InkSpan(0, 12, 0, 16, 0xFFFFFF).first, 0);
}

}  // namespace
