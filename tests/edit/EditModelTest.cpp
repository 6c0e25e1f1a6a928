// The single-line edit's logic without a window: typing, deleting, moving
// and selecting, the limit, pasting, hit testing and how bytes read.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/syscontrols/EditModel.h"

using platform_internal::EditModel;

namespace {

// Runs the edit's logic on a bare model, with no window behind it. Make builds the starting state,
// and its order matters: SetText puts the caret back at 0, so the selection has to be set last.
// The limit does not trim text that is already there, so a case can start with "abc" under a limit
// of 2. Most editing operations are rows of one table run by a single parameterized test, and
// selection requests have a second table; the tests after them build their own model for what does
// not fit a row.
EditModel Make(const std::string& text, int anchor, int caret, int limit = 0)
{
    EditModel m;
    m.SetText(text);
    m.SetLimit(limit);
    m.SetSelection(anchor, caret);
    return m;
}

// Positions are byte offsets, not letters: after one two-byte UTF-8 letter the caret is at 2. The
// anchor is the end that stays and the caret the end that moves, so anchor 3 with caret 1 is a
// selection made backwards. A limit of 0 stands for the large limit, not for "nothing fits".
struct EditCase {
    const char* name;
    std::string text;
    int anchor;
    int caret;
    int limit;
    // A std::function, so that plain functions and lambdas holding an argument fit the same
    // column.
    std::function<bool(EditModel&)> op;
    // What op must return. Typing "4" over a selected "4" still counts as a change, though the
    // text ends up the same.
    bool changed;
    std::string wantText;
    int wantAnchor;
    int wantCaret;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditCase. It makes a failure show the row's name instead of a dump of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditOps : public testing::TestWithParam<EditCase> {};

TEST_P(EditOps, ChangesTextAndSelection)
{
    const EditCase& c = GetParam();
    EditModel m = Make(c.text, c.anchor, c.caret, c.limit);
    // The operation runs here, so this line must come before the checks of the text and selection
    // it leaves behind.
    EXPECT_EQ(c.op(m), c.changed);
    EXPECT_EQ(m.Text(), c.wantText);
    EXPECT_EQ(m.Anchor(), c.wantAnchor);
    EXPECT_EQ(m.Caret(), c.wantCaret);
}

bool Type(EditModel& m, const char* s) { return m.TypeChar(s); }
// The lambda keeps only the pointer, so the characters must outlive the table; string literals do.
auto Typing(const char* s) { return [s](EditModel& m) { return Type(m, s); }; }
// Takes a std::string by value, so the lambda owns its copy of the pasted text.
auto Pasting(std::string s) { return [s](EditModel& m) { return m.Paste(s); }; }
// The moves return nothing, so the lambda answers false for them, and each row using it expects no
// change. A pointer to member lets one helper serve all four moves.
auto Moving(void (EditModel::*move)(bool), bool extend)
{
    return [move, extend](EditModel& m) { (m.*move)(extend); return false; };
}
bool Backspace(EditModel& m) { return m.Backspace(); }
bool Delete(EditModel& m) { return m.Delete(); }
bool Clear(EditModel& m) { return m.Clear(); }

// "\xD0\xB6" is the UTF-8 of one Cyrillic letter; "\xE6\xF3" are two
// letters of code page 1251 (and not valid UTF-8).
const EditCase kEditCases[] = {
    {"TypeReplacesSelection", "3F", 0, 2, 2, Typing("4"), true, "4", 1, 1},
    {"TypeAppends", "4", 1, 1, 2, Typing("1"), true, "41", 2, 2},
    {"TypeInserts", "41", 1, 1, 0, Typing("x"), true, "4x1", 2, 2},
    {"TypeSameCharOverSelectionStillEdits", "4", 0, 1, 2, Typing("4"), true, "4", 1, 1},
    {"LimitRefusesThirdChar", "41", 2, 2, 2, Typing("5"), false, "41", 2, 2},
    {"LimitRefusesMidText", "41", 1, 1, 2, Typing("5"), false, "41", 1, 1},
    {"LimitAllowsReplacingWithinIt", "41", 1, 2, 2, Typing("5"), true, "45", 2, 2},
    {"LimitRefusalKeepsSelection", "abc", 2, 1, 2, Typing("x"), false, "abc", 2, 1},
    {"LimitCountsWholeMultibyteChar", "4", 1, 1, 2, Typing("\xD0\xB6"), false, "4", 1, 1},

    {"BackspaceAtStartDoesNothing", "41", 0, 0, 0, Backspace, false, "41", 0, 0},
    {"BackspaceAtEnd", "41", 2, 2, 0, Backspace, true, "4", 1, 1},
    {"BackspaceLastChar", "4", 1, 1, 0, Backspace, true, "", 0, 0},
    {"BackspaceDeletesSelection", "abcd", 3, 1, 0, Backspace, true, "ad", 1, 1},
    {"BackspaceOnEmpty", "", 0, 0, 0, Backspace, false, "", 0, 0},
    {"DeleteAtEndDoesNothing", "41", 2, 2, 0, Delete, false, "41", 2, 2},
    {"DeleteAtStart", "41", 0, 0, 0, Delete, true, "1", 0, 0},
    {"DeleteDeletesSelection", "abcd", 1, 3, 0, Delete, true, "ad", 1, 1},
    {"ClearWithoutSelectionDoesNothing", "ab", 1, 1, 0, Clear, false, "ab", 1, 1},
    {"BackspaceUtf8WholeChar", "a\xD0\xB6", 3, 3, 0, Backspace, true, "a", 1, 1},
    {"DeleteUtf8WholeChar", "\xD0\xB6z", 0, 0, 0, Delete, true, "z", 0, 0},
    {"BackspaceCp1251OneByte", "\xE6\xF3", 2, 2, 0, Backspace, true, "\xE6", 1, 1},

    {"LeftMoves", "abc", 2, 2, 0, Moving(&EditModel::MoveLeft, false), false, "abc", 1, 1},
    {"LeftAtStartStays", "abc", 0, 0, 0, Moving(&EditModel::MoveLeft, false), false, "abc", 0, 0},
    {"LeftCollapsesToSelStart", "abcd", 1, 3, 0, Moving(&EditModel::MoveLeft, false), false, "abcd", 1, 1},
    {"RightCollapsesToSelEnd", "abcd", 3, 1, 0, Moving(&EditModel::MoveRight, false), false, "abcd", 3, 3},
    {"ShiftLeftExtends", "abc", 2, 2, 0, Moving(&EditModel::MoveLeft, true), false, "abc", 2, 1},
    {"ShiftRightShrinksBackward", "abc", 2, 0, 0, Moving(&EditModel::MoveRight, true), false, "abc", 2, 1},
    {"ShiftRightAtEndStays", "abc", 1, 3, 0, Moving(&EditModel::MoveRight, true), false, "abc", 1, 3},
    {"ShiftHomeSelectsToStart", "abc", 2, 2, 0, Moving(&EditModel::MoveHome, true), false, "abc", 2, 0},
    {"ShiftEndSelectsToEnd", "abc", 1, 1, 0, Moving(&EditModel::MoveEnd, true), false, "abc", 1, 3},
    {"HomeDropsSelection", "abc", 1, 3, 0, Moving(&EditModel::MoveHome, false), false, "abc", 0, 0},
    {"RightOverUtf8Char", "\xD0\xB6z", 0, 0, 0, Moving(&EditModel::MoveRight, false), false, "\xD0\xB6z", 2, 2},
    {"LeftOverUtf8Char", "z\xD0\xB6", 3, 3, 0, Moving(&EditModel::MoveLeft, false), false, "z\xD0\xB6", 1, 1},

    {"PasteInserts", "ad", 1, 1, 0, Pasting("bc"), true, "abcd", 3, 3},
    {"PasteReplacesSelection", "3F", 0, 2, 2, Pasting("41"), true, "41", 2, 2},
    {"PasteTruncatedToLimit", "4", 1, 1, 2, Pasting("123"), true, "41", 2, 2},
    {"PasteTruncatedReplacingSelection", "abc", 0, 2, 3, Pasting("wxyz"), true, "wxc", 2, 2},
    {"PasteNothingFits", "41", 2, 2, 2, Pasting("x"), false, "41", 2, 2},
    {"PasteOverLimitTextNothingFits", "abcd", 0, 1, 2, Pasting("x"), false, "abcd", 0, 1},
    {"PasteStopsAtLineFeed", "", 0, 0, 0, Pasting("ab\ncd"), true, "ab", 2, 2},
    {"PasteStopsAtCarriageReturn", "", 0, 0, 0, Pasting("ab\r\ncd"), true, "ab", 2, 2},
    {"PasteLineBreakFirstDoesNothing", "x", 0, 1, 0, Pasting("\nab"), false, "x", 0, 1},
    {"PasteEmptyDoesNothing", "x", 0, 1, 0, Pasting(""), false, "x", 0, 1},
    {"PasteTruncationKeepsUtf8CharsWhole", "a", 1, 1, 4, Pasting("\xD0\xB6\xD0\xB6"), true, "a\xD0\xB6", 3, 3},
};

// The row's name becomes part of the test's name, so it must be unique within the table and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EditModel, EditOps, testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One model is carried through three keys: "4" replaces both selected characters and leaves one,
// "1" brings the text to the limit of 2, and "7" is refused.
TEST(EditModel, TypingFourThenOneOverSelectedCell)
{
    EditModel m = Make("3F", 0, 2, 2);
    EXPECT_TRUE(m.TypeChar("4"));
    EXPECT_EQ(m.Text(), "4");
    EXPECT_TRUE(m.TypeChar("1"));
    EXPECT_EQ(m.Text(), "41");
    EXPECT_FALSE(m.TypeChar("7"));
    EXPECT_EQ(m.Text(), "41");
}

// start and end are the arguments as passed to SetSelection, where -1 has a special meaning; the
// wanted values are the positions that result.
struct SelCase {
    const char* name;
    int start;
    int end;
    int wantAnchor;
    int wantCaret;
};

void PrintTo(const SelCase& c, std::ostream* os) { *os << c.name; }

class SetSel : public testing::TestWithParam<SelCase> {};

// The text "abcd" with the caret at 1 and nothing selected before each.
TEST_P(SetSel, FollowsEmSetSel)
{
    const SelCase& c = GetParam();
    EditModel m = Make("abcd", 1, 1);
    m.SetSelection(c.start, c.end);
    EXPECT_EQ(m.Anchor(), c.wantAnchor);
    EXPECT_EQ(m.Caret(), c.wantCaret);
}

// The text is 4 bytes long, so an end of -1 and an end of 99 both become 4. Reversed ends are not
// swapped: 3, 1 leaves the caret before the anchor. A start of -1 ignores the end, so -1, 3 stays
// at 1.
const SelCase kSelCases[] = {
    {"Range", 0, 2, 0, 2},
    {"MinusOneEndIsTextEnd", 0, -1, 0, 4},
    {"MinusOneStartDeselects", -1, 3, 1, 1},
    {"Reversed", 3, 1, 3, 1},
    {"ClampedToText", 2, 99, 2, 4},
    {"Empty", 2, 2, 2, 2},
};

INSTANTIATE_TEST_SUITE_P(EditModel, SetSel, testing::ValuesIn(kSelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table starts with anchor and caret equal, so it cannot tell which of them survives a
// deselect. Here they are 1 and 3, and the caret's 3 is kept.
TEST(EditModel, DeselectKeepsCaretOfSelection)
{
    EditModel m = Make("abcd", 1, 3);
    m.SetSelection(-1, 0);
    EXPECT_FALSE(m.HasSelection());
    EXPECT_EQ(m.Caret(), 3);
}

// The two letters take bytes 0-1 and 2-3. Offsets 1 and 3 fall inside them and move back to the
// letter's start, giving 0 and 2.
TEST(EditModel, SetSelectionSnapsIntoUtf8Char)
{
    EditModel m = Make("\xD0\xB6\xD0\xB6", 0, 0);
    m.SetSelection(1, 3);
    EXPECT_EQ(m.Anchor(), 0);
    EXPECT_EQ(m.Caret(), 2);
}

TEST(EditModel, SetTextPutsCaretAtStartAndIgnoresLimit)
{
    EditModel m = Make("3F", 0, 2, 2);
    m.SetText("abcdef");
    EXPECT_EQ(m.Text(), "abcdef");
    EXPECT_EQ(m.Anchor(), 0);
    EXPECT_EQ(m.Caret(), 0);
}

TEST(EditModel, LimitDefaultsAndZero)
{
    // Not built with Make, whose SetLimit(0) would replace the default limit before it could be
    // read.
    EditModel m;
    EXPECT_EQ(m.Limit(), EditModel::DEFAULT_LIMIT);
    m.SetLimit(2);
    EXPECT_EQ(m.Limit(), 2);
    m.SetLimit(0);
    EXPECT_EQ(m.Limit(), EditModel::LARGE_LIMIT);
}

// The selection is made backwards, from 3 to 1, and still reads "bc" in text order.
TEST(EditModel, SelectAllAndSelectedText)
{
    EditModel m = Make("abcd", 3, 1);
    EXPECT_EQ(m.SelectedText(), "bc");
    m.SelectAll();
    EXPECT_EQ(m.SelectedText(), "abcd");
    EXPECT_EQ(m.Caret(), 4);
}

TEST(EditModel, PlaceCaretExtends)
{
    EditModel m = Make("abcd", 1, 1);
    // Extending leaves the anchor at 1, so the selection covers bytes 1 and 2. Without extending,
    // both ends move to the new place.
    m.PlaceCaret(3, true);
    EXPECT_EQ(m.SelectedText(), "bc");
    m.PlaceCaret(0, false);
    EXPECT_FALSE(m.HasSelection());
    EXPECT_EQ(m.Caret(), 0);
}

// Characters 7 pixels wide from x = 10: caret positions at 10, 17, 24, 31.
TEST(EditModel, HitTestPicksNearestBoundary)
{
    EditModel m = Make("abc", 0, 0);
    int calls = 0;
    auto caretX = [&](int pos) { ++calls; return 10 + 7 * pos; };
    // The switch lies halfway between two caret positions: 13.5 between 10 and 17, so 13 gives 0
    // and 14 gives 1; 27.5 between 24 and 31, so 27 gives 2 and 28 gives 3. Beyond either end the
    // nearest end wins.
    const struct {
        int x;
        int want;
    } rows[] = {{-50, 0}, {10, 0}, {13, 0}, {14, 1}, {17, 1}, {27, 2}, {28, 3}, {31, 3}, {500, 3}};
    for (const auto& r : rows)
        EXPECT_EQ(m.HitTest(r.x, caretX), r.want) << "x = " << r.x;
    EXPECT_EQ(Make("", 0, 0).HitTest(40, caretX), 0);
}

TEST(EditModel, HitTestOnlyOffersCharBoundaries)
{
    EditModel m = Make("\xD0\xB6\xD0\xB6", 0, 0);
    // The callback checks each position it is asked about, so a search that tries the middle of a
    // letter fails even if its final answer is right.
    auto caretX = [&](int pos) {
        EXPECT_TRUE(m.IsBoundary(pos)) << pos;
        return pos * 5;
    };
    // The boundaries 0, 2 and 4 lie at x = 0, 10 and 20, so 9 is nearest to position 2.
    EXPECT_EQ(m.HitTest(9, caretX), 2);
    EXPECT_EQ(m.HitTest(100, caretX), 4);
}

TEST(EditModel, DisplayPrefixReadsAsTheWholeText)
{
    // "\xD0\xB8" alone would be valid UTF-8; followed by 0xC6 the text is
    // code page 1251 throughout.
    EXPECT_EQ(Make("\xD0\xB8\xC6", 0, 0).DisplayPrefix(2), "\xD0\xA0\xD1\x91");
    // The count is of stored bytes, while the result is UTF-8: three bytes of code page 1251 come
    // back as three letters of two bytes each.
    EXPECT_EQ(Make("\xD0\xB8\xC6", 0, 0).DisplayPrefix(3), "\xD0\xA0\xD1\x91\xD0\x96");
    EXPECT_EQ(Make("a\xD0\xB8", 0, 0).DisplayPrefix(3), "a\xD0\xB8");
    EXPECT_EQ(Make("abc", 0, 0).DisplayPrefix(2), "ab");
    // The end is exclusive, so this takes bytes 1 and 2. They are still read as 1251, as the whole
    // text decides.
    EXPECT_EQ(Make("\xD0\xB8\xC6", 0, 0).DisplayRange(1, 3), "\xD1\x91\xD0\x96");
}

TEST(EditModel, EncodeInputPrefersCp1251)
{
    const std::u32string zhe = U"\u0416";      // Cyrillic capital Zhe, 0xC6 in 1251
    const std::u32string kanji = U"\u65E5";    // not in 1251
    EXPECT_EQ(Make("", 0, 0).EncodeInput(U"41"), "41");
    EXPECT_EQ(Make("", 0, 0).EncodeInput(zhe), "\xC6");
    EXPECT_EQ(Make("ab", 0, 0).EncodeInput(zhe + U"x"), "\xC6x");
    // A text already in UTF-8 beyond ASCII stays UTF-8.
    EXPECT_EQ(Make("\xD0\xB6", 0, 0).EncodeInput(zhe), "\xD0\x96");
    // Unless the input replaces all of that UTF-8.
    EXPECT_EQ(Make("\xD0\xB6", 0, 2).EncodeInput(zhe), "\xC6");
    // 1251 lacks it: UTF-8 while the text is UTF-8, else a question mark.
    EXPECT_EQ(Make("ab", 0, 0).EncodeInput(kanji + zhe), "\xE6\x97\xA5\xD0\x96");
    // A lone 0xE6 is not valid UTF-8, so the text counts as 1251 and UTF-8 bytes would mix two
    // encodings in it. Only the letter 1251 lacks becomes a question mark.
    EXPECT_EQ(Make("\xE6", 0, 0).EncodeInput(kanji + zhe), "?\xC6");
}

}  // namespace

// The character at the position decides which run is taken; at the end of the text, where there is
// none, the run before it is.
TEST(EditModel, SelectWordAtPicksTheRunAroundThePosition)
{
    struct Case {
        const char* text;
        int pos;
        int start;
        int end;
    };
    const Case cases[] = {
        {"44", 0, 0, 2},       // a cell: the whole value
        {"44", 2, 0, 2},       // past the end: the word it ends
        {"ab cd", 1, 0, 2},    // inside the first word
        {"ab cd", 3, 3, 5},    // at the start of the second
        {"ab  cd", 2, 2, 4},   // on blanks: the blanks
        {"", 0, 0, 0},         // nothing to select
    };
    for (const Case& c : cases) {
        EditModel m;
        m.SetText(c.text);
        m.SelectWordAt(c.pos);
        // Compares the ordered ends rather than anchor and caret, so the direction of the
        // selection is left open.
        EXPECT_EQ(m.SelStart(), c.start) << c.text << " at " << c.pos;
        EXPECT_EQ(m.SelEnd(), c.end) << c.text << " at " << c.pos;
    }
}
