// What a label paints, read from the backing image of its top-level window.
#include "ControlsFixture.h"

#include "platform/testing/PlatformTesting.h"

namespace pt = platform_testing;

namespace {

// A COLORREF keeps red in its lowest byte, then green, then blue, so CELL_BK is red 0xE6 with
// green and blue 0xFF: a pale cyan, not a pale yellow.
constexpr COLORREF BLACK = 0x000000;
constexpr COLORREF WHITE = 0xFFFFFF;
constexpr COLORREF CELL_BK = 0xFFFFE6;

// InkBox hands back an inverted box when it finds nothing: for {20, 20, 100, 36} that is {100, 36,
// 20, 20}, so the edges are compared with <= and not tested for zero.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

class CellLabelPaint : public ControlsTest {
protected:
    // A label with colours and a text, fully painted.
    CCellLabel& Painted(const RECT& r, COLORREF background, COLORREF text, const char* content)
    {
        // MakeLabel takes a size where the tests keep edges, hence the subtractions. The fixture
        // owns the label, so the reference outlives this call.
        CCellLabel& label = MakeLabel(r.left, r.top, r.right - r.left, r.bottom - r.top);
        label.SetColors(background, text);
        label.SetText(content);
        // SetColors leaves its repaint to the event turn. Without this one, a caller's first
        // snapshot could still show the old colours.
        pt::ProcessEvents();
        return label;
    }
};

TEST_F(CellLabelPaint, WhiteTextOnBlackFillsTheLabelAndDrawsInTheTextColour)
{
    const RECT r{20, 20, 100, 36};
    Painted(r, BLACK, WHITE, "0x1F");

    const RECT ink = InkBox(r, BLACK);
    ASSERT_FALSE(IsEmpty(ink)) << "no text drawn";
    int white = 0;
    int coloured = 0;
    for (COLORREF c : Snapshot(r)) {
        white += c == WHITE;
        // Between black and white only greys belong: any tint is neither
        // the background nor the text colour.
        coloured += !(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));
    }
    // Smoothed glyph edges may be any grey, so at least one pixel must be the full text colour.
    EXPECT_GT(white, 0) << "the text colour itself appears";
    EXPECT_EQ(coloured, 0);
    // Right and bottom edges are exclusive: a label from 20 to 100 ends at pixel 99, and one from
    // 20 to 36 at pixel 35.
    for (POINT corner : {POINT{20, 20}, POINT{99, 20}, POINT{20, 35}, POINT{99, 35}})
        EXPECT_EQ(pt::Pixel(&m_parent, corner.x, corner.y), BLACK) << corner.x << "," << corner.y;
}

TEST_F(CellLabelPaint, SetTextPaintsBeforeItReturns)
{
    const RECT r{20, 20, 80, 36};
    CCellLabel& label = Painted(r, CELL_BK, BLACK, "");
    // With no ink beforehand, what is found below can only come from the second SetText.
    ASSERT_TRUE(IsEmpty(InkBox(r, CELL_BK)));

    label.SetText("41");

    EXPECT_FALSE(IsEmpty(InkBox(r, CELL_BK))) << "the text is in the image without an event turn";
}

TEST_F(CellLabelPaint, SetColorsAndSetLeftAlignedPaintOnlyAtTheNextTurn)
{
    const RECT r{20, 20, 120, 36};
    struct Case {
        const char* name;
        void (*change)(CCellLabel&);
    };
    const Case cases[] = {
        {"SetColors", [](CCellLabel& l) { l.SetColors(BLACK, WHITE); }},
        {"SetLeftAligned", [](CCellLabel& l) { l.SetLeftAligned(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCellLabel& label = Painted(r, CELL_BK, BLACK, "Win");
        const std::vector<COLORREF> before = Snapshot(r);

        c.change(label);
        EXPECT_EQ(Snapshot(r), before) << "nothing drawn yet";

        pt::ProcessEvents();
        EXPECT_NE(Snapshot(r), before) << "repainted at the next turn";
        // The next case puts its label on the same rectangle, so this window has to go first. The
        // object itself stays in m_children until TearDown.
        label.DestroyWindow();
        pt::ProcessEvents();
    }
}

TEST_F(CellLabelPaint, NewColoursShowAfterTheTurn)
{
    const RECT r{20, 20, 80, 36};
    CCellLabel& label = Painted(r, CELL_BK, BLACK, "7F");
    label.SetColors(BLACK, WHITE);
    pt::ProcessEvents();

    EXPECT_EQ(pt::Pixel(&m_parent, 20, 20), BLACK);
    EXPECT_EQ(pt::Pixel(&m_parent, 79, 35), BLACK);
    int white = 0;
    for (COLORREF c : Snapshot(r))
        white += c == WHITE;
    EXPECT_GT(white, 0);
}

TEST_F(CellLabelPaint, CentredByDefaultAndAtTheLeftEdgeWhenLeftAligned)
{
    const RECT r{20, 20, 220, 36};
    CCellLabel& label = Painted(r, CELL_BK, BLACK, "Win");

    const RECT centred = InkBox(r, CELL_BK);
    ASSERT_FALSE(IsEmpty(centred));
    const int middle = (r.left + r.right) / 2;
    // The middle is 120. Two pixels of slack cover the halving of odd sums and the blank space
    // beside the outer glyphs.
    EXPECT_NEAR((centred.left + centred.right) / 2, middle, 2);
    // Rules out a text that starts near the left edge: the ink has to begin beyond x = 70.
    EXPECT_GT(centred.left, r.left + 50);

    label.SetLeftAligned();
    pt::ProcessEvents();
    const RECT left = InkBox(r, CELL_BK);
    EXPECT_LE(left.left, r.left + 2);
    EXPECT_EQ(left.right - left.left, centred.right - centred.left) << "the same text, moved";
    // Vertically centred either way.
    EXPECT_EQ(left.top, centred.top);
    EXPECT_NEAR((centred.top + centred.bottom) / 2, (r.top + r.bottom) / 2, 2);
}

TEST_F(CellLabelPaint, ATextWiderOrTallerThanTheLabelIsClippedToIt)
{
    constexpr COLORREF GREEN = 0x00C000;
    // A narrow, short label between two neighbours, with a frame of them
    // around it: none of their pixels may change.
    const RECT cell{40, 40, 52, 46};
    const RECT around{30, 30, 62, 56};
    // The four neighbours tile the frame exactly: 320 + 320 + 60 + 60 = 760 pixels, which is 32 *
    // 26 for the whole less 12 * 6 for the cell. A gap would fail the loop below without any
    // overflow.
    for (const RECT& n : {RECT{30, 30, 62, 40}, RECT{30, 46, 62, 56}, RECT{30, 40, 40, 46}, RECT{52, 40, 62, 46}})
        Painted(n, GREEN, GREEN, "");
    CCellLabel& label = Painted(cell, BLACK, WHITE, "");

    // Drawn over a settled, empty label, so both the immediate paint and any left for the next
    // turn have to stay inside the cell.
    label.SetText("WWWWWWWW");
    pt::ProcessEvents();

    EXPECT_FALSE(IsEmpty(InkBox(cell, BLACK))) << "the visible part is drawn";
    for (int y = around.top; y < around.bottom; ++y) {
        for (int x = around.left; x < around.right; ++x) {
            const bool inside = x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom;
            if (!inside) {
                ASSERT_EQ(pt::Pixel(&m_parent, x, y), GREEN) << x << "," << y;
            }
        }
    }
}

TEST_F(CellLabelPaint, ADisabledLabelLooksLikeAnEnabledOne)
{
    const RECT a{20, 20, 80, 36};
    const RECT b{20, 50, 80, 66};
    Painted(a, CELL_BK, BLACK, "0x00000130");
    // 60 by 16 is the size of the first label too, so the two snapshots can be compared pixel by
    // pixel.
    CCellLabel& disabled = MakeLabel(b.left, b.top, 60, 16);
    // Disabled before it gets colours and text, so these are painted in the disabled state.
    disabled.EnableWindow(FALSE);
    disabled.SetColors(CELL_BK, BLACK);
    disabled.SetText("0x00000130");
    pt::ProcessEvents();

    // Two blank labels would also be equal; this makes sure there is text to compare.
    EXPECT_FALSE(IsEmpty(InkBox(a, CELL_BK)));
    EXPECT_EQ(Snapshot(b), Snapshot(a));
}

TEST_F(CellLabelPaint, AnEmptyTextPaintsOnlyTheBackground)
{
    const RECT r{20, 20, 60, 36};
    // Its three bytes differ, so a swap of red and blue would show.
    constexpr COLORREF BACKGROUND = 0x123456;
    CCellLabel& label = Painted(r, BACKGROUND, WHITE, "AB");
    ASSERT_FALSE(IsEmpty(InkBox(r, BACKGROUND)));

    label.SetText("");

    // No event turn comes before this, so SetText itself must have wiped the old "AB" from all 640
    // pixels.
    EXPECT_EQ(Snapshot(r), std::vector<COLORREF>(std::size_t(40 * 16), BACKGROUND));
}

TEST_F(CellLabelPaint, TheByteZeroIsDrawnAsPartOfTheText)
{
    // The stored length is drawn, so a text after a 0 is not cut there.
    const RECT a{20, 20, 80, 36};
    const RECT b{20, 50, 80, 66};
    Painted(a, CELL_BK, BLACK, "A");
    CCellLabel& label = Painted(b, CELL_BK, BLACK, "");
    // The length is given because a plain literal would end at the zero byte and store just "A".
    label.SetText(CString("A\0B", 3));

    // Both texts are centred, so widths are compared and not edges. A text cut at the zero would
    // be exactly as wide as the lone "A".
    EXPECT_GT(InkBox(b, CELL_BK).right - InkBox(b, CELL_BK).left, InkBox(a, CELL_BK).right - InkBox(a, CELL_BK).left);
}

}  // namespace
