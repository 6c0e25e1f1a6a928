// What a screen reader finds in the main window, read through the
// toolkit's accessibility query as a reader's bridge reads it, on the
// offscreen platform (no bus, so no reader listens and no event is built).
#include <QAccessible>
#include <QAccessibleInterface>

#include <cstdio>
#include <string>
#include <vector>

#include "GridDialogFixture.h"
#include "app/CDialogAbout.h"
#include "mainwnd/ByteGridLayout.h"
#include "platform/public/CodePage.h"
#include "platform/public/CWinApp.h"
#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"

namespace pt = platform_testing;

namespace {

constexpr POINT ORIGIN{9, 10};
// One percent label, 20 row labels, 16 column headers, 320 hex cells, 320 character cells and one
// encoding label.
constexpr int WINDOWS = 678;
constexpr const char* ABOUT_TEXT =
    "Varnel.\n\nВнимание! Изменения делает сразу в открытом файле! Операция Undo в данной версии "
    "невозможна.";

std::string Utf8(const QString& s) { return s.toStdString(); }

// The width in a format such as %08llX is a minimum, so 0x100000000 keeps its nine digits. Even a
// full 64-bit value with its 0x prefix fits the buffer.
std::string Hex(const char* format, unsigned long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// What a reader should find for one window of the grid.
struct Expected {
    QAccessible::Role role;
    std::string name;
    // True for the cells past the end of the file, and for all cells while no file is open.
    bool disabled;
    bool focusable;
    // Relative to the surface's corner; ExpectTree moves it to the screen.
    RECT rect;
};

// The character a cell shows for a byte in the Win encoding, as a reader
// should hear it: nothing for a control character.
std::string CharName(std::uint8_t byte)
{
    const char32_t u = Cp1251ToUnicode(byte);
    // The second range is delete and the controls up to 0x9F. Byte 0x09 gives an empty name, 0x41
    // gives "A", and 0xC0 gives the two UTF-8 bytes of U+0410.
    if (u < 0x20 || (u >= 0x7F && u < 0xA0))
        return "";
    std::string out;
    AppendUtf8(out, u);
    return out;
}

// Works out the grid a second time from the layout functions and the file's bytes, then compares
// it with the accessibility tree child by child. A change of creation order, cell layout or label
// text has to be made in ExpectedGrid as well.
class AccessibleTreeTest : public GridDialogTest {
protected:
    QAccessibleInterface* Surface() { return pt::AccessibleSurface(&m_dlg); }
    QAccessibleInterface* Of(CWnd& wnd) { return pt::AccessibleWindow(&wnd); }

    // The whole grid as the layout and the bytes say it must read, in
    // creation order: percent label, row labels, column headers, hex
    // cells and character cells row by row, encoding label.
    std::vector<Expected> ExpectedGrid(const std::vector<std::uint8_t>& file, unsigned long long offset,
                                       bool open, const std::string& percent)
    {
        std::vector<Expected> grid;
        grid.push_back({QAccessible::StaticText, percent, false, false, PercentLabelRect(ORIGIN)});
        for (int r = 0; r < GRID_ROWS; ++r)
            grid.push_back({QAccessible::StaticText, Hex("0x%08llX", offset + 16ull * unsigned(r)), false, false,
                            RowLabelRect(ORIGIN, r)});
        for (int c = 0; c < GRID_COLS; ++c)
            grid.push_back({QAccessible::StaticText, Hex("%02llX", unsigned(c)), false, false,
                            ColumnHeaderRect(ORIGIN, c)});
        auto inside = [&](int c, int r) {
            // The sum is 64 bits wide, so addresses past 4 GiB do not wrap. For 400 bytes seen
            // from offset 304, row 5 column 15 is byte 399 and inside, while row 6 column 0 is
            // byte 400 and outside.
            return open && offset + 16ull * unsigned(r) + unsigned(c) < file.size();
        };
        auto byteAt = [&](int c, int r) {
            // The bounds are tested before the vector is read. The 0 for a place outside makes its
            // hex cell read "00", although its character cell reads as empty.
            return inside(c, r) ? file[offset + 16 * r + c] : std::uint8_t(0);
        };
        // All hex cells come before the first character cell, hence two passes. Column 3 of row 2
        // is child 37 + 35 = 72 here, and child 392 among the character cells.
        for (int r = 0; r < GRID_ROWS; ++r)
            for (int c = 0; c < GRID_COLS; ++c)
                grid.push_back({QAccessible::EditableText, Hex("%02llX", byteAt(c, r)), !inside(c, r), true,
                                HexCellRect(ORIGIN, c, r)});
        for (int r = 0; r < GRID_ROWS; ++r)
            for (int c = 0; c < GRID_COLS; ++c)
                grid.push_back({QAccessible::StaticText, inside(c, r) ? CharName(byteAt(c, r)) : "",
                                !inside(c, r), false, CharCellRect(ORIGIN, c, r)});
        // The text is fixed and CharName decodes code page 1251, so the expected grid holds only
        // while the Win encoding is chosen.
        grid.push_back({QAccessible::StaticText, "Кодировка: Win", false, false, EncodingLabelRect(ORIGIN)});
        return grid;
    }

    // Walks the surface's children and reports every difference.
    void ExpectTree(const std::vector<Expected>& grid)
    {
        QAccessibleInterface* surface = Surface();
        ASSERT_NE(surface, nullptr);
        // A failed ASSERT leaves just this helper, and the calling test goes on. Equal counts are
        // needed here because the loop asks for children by the expected index.
        ASSERT_EQ(surface->childCount(), int(grid.size()));
        // Accessible rectangles are in screen coordinates, so the surface's corner is added to
        // each layout rectangle.
        const QPoint origin = surface->rect().topLeft();
        int wrong = 0;
        for (int i = 0; i < int(grid.size()); ++i) {
            QAccessibleInterface* child = surface->child(i);
            if (child == nullptr) {
                ADD_FAILURE() << "no child " << i;
                // ADD_FAILURE does not stop the loop, so a null child must be skipped before it is
                // used. It is not counted in wrong, but it fails the test by itself.
                continue;
            }
            const Expected& e = grid[std::size_t(i)];
            const QAccessible::State s = child->state();
            const QRect want(origin + QPoint(e.rect.left, e.rect.top),
                             QSize(e.rect.right - e.rect.left, e.rect.bottom - e.rect.top));
            // The last two conditions check the way back: the child names the surface as its
            // parent, and the surface finds the child at the same index.
            const bool same = child->role() == e.role && Utf8(child->text(QAccessible::Name)) == e.name &&
                              bool(s.disabled) == e.disabled && bool(s.focusable) == e.focusable &&
                              !s.invisible && child->rect() == want && child->parent() == surface &&
                              surface->indexOfChild(child) == i;
            // The count goes up for each mismatch, but only the first five are described. The
            // check after the loop reports the total.
            if (!same && ++wrong <= 5)
                ADD_FAILURE() << "child " << i << ": role " << child->role() << " (want " << e.role << "), name '"
                              << Utf8(child->text(QAccessible::Name)) << "' (want '" << e.name << "'), disabled "
                              << s.disabled << " (want " << e.disabled << "), focusable " << s.focusable
                              << ", rect " << child->rect().x() << "," << child->rect().y() << " "
                              << child->rect().width() << "x" << child->rect().height() << " (want " << want.x()
                              << "," << want.y() << " " << want.width() << "x" << want.height() << ")";
        }
        EXPECT_EQ(wrong, 0);
    }

    // Points at the middle of a character cell. The tests below expect the hex cell of the same
    // column and row to take the focus.
    void HoverCharCell(int column, int row)
    {
        const RECT r = CharCellRect(ORIGIN, column, row);
        pt::MouseMove(&m_dlg, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        pt::ProcessEvents();
    }

    // Bytes that read differently: controls, a blank, Latin and Cyrillic
    // letters, the 1251 hole 0x98, and the pattern around them.
    std::vector<std::uint8_t> VariedFile(std::size_t length)
    {
        // The length must be at least 36, since byte 35 is written below without a check.
        std::vector<std::uint8_t> bytes = PatternBytes(length);
        const std::uint8_t special[] = {0x00, 0x09, 0x0A, 0x20, 0x41, 0x7F, 0x98, 0xA0, 0xC0, 0xFF};
        for (std::size_t i = 0; i < sizeof special; ++i)
            bytes[i] = special[i];
        // 35 is 2 * 16 + 3, the cell at column 3 of row 2 that the focus test hovers and expects
        // to read "3F".
        bytes[35] = 0x3F;
        return bytes;
    }
};

TEST_F(AccessibleTreeTest, AtStartUpEveryGridWindowIsAChildOfTheSurface)
{
    EXPECT_FALSE(QAccessible::isActive()) << "offscreen, no reader can listen";
    // With no file open the hex cells read "00", the character cells and the percent label are
    // empty, and every cell is disabled.
    ExpectTree(ExpectedGrid({}, 0, false, ""));
    QAccessibleInterface* window = Surface()->parent();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Utf8(window->text(QAccessible::Name)), "Varnel");
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(Surface()->role(), QAccessible::Client);
}

TEST_F(AccessibleTreeTest, AfterOpeningAndPagingTheTreeReadsThePage)
{
    // 400 bytes fill the first page of 320. The page after one step of 304 holds the last 96
    // bytes, so rows 0 to 5 are enabled and rows 6 to 19 disabled: both states are compared.
    const std::vector<std::uint8_t> bytes = VariedFile(400);
    OpenFile(m_files.CreateFile("varied.bin", bytes));
    ExpectTree(ExpectedGrid(bytes, 0, true, "0%"));

    Press(VK_NEXT);
    // Stops the test if paging went elsewhere; otherwise the comparison below would report nearly
    // every cell.
    ASSERT_EQ(m_dlg.m_viewOffset, ULONGLONG(PAGE_STEP));
    ExpectTree(ExpectedGrid(bytes, PAGE_STEP, true, "100%"));
}

TEST_F(AccessibleTreeTest, RowLabelsOfLongAddressesReadInFull)
{
    // The last page of a file just over 4 GiB: its last two rows lie at
    // 0x100000000 and beyond, more digits than the label has room for.
    const unsigned long long length = 0x100000000ull + 0x20;
    OpenFile(SparseFileWith(m_files, "big.bin", length, {{length - 1, 0x7E}}));
    Press(VK_END);
    // The page is 0x140 bytes, so the view starts at 0xFFFFFEE0. Row 17 adds 0x110 and is the last
    // address with eight digits; row 18 is the first with nine.
    ASSERT_EQ(m_dlg.m_viewOffset, length - PAGE_SIZE);
    EXPECT_EQ(Utf8(Of(m_dlg.m_rowLabels[17])->text(QAccessible::Name)), "0xFFFFFFF0");
    EXPECT_EQ(Utf8(Of(m_dlg.m_rowLabels[18])->text(QAccessible::Name)), "0x100000000");
    EXPECT_EQ(Utf8(Of(m_dlg.m_rowLabels[19])->text(QAccessible::Name)), "0x100000010");
}

TEST_F(AccessibleTreeTest, TheFocusedHexCellReadsItsTextCaretSelectionAndPlace)
{
    std::vector<std::uint8_t> bytes = VariedFile(400);
    OpenFile(m_files.CreateFile("varied.bin", bytes));
    HoverCharCell(3, 2);

    QAccessibleInterface* cell = Of(m_dlg.m_hexEdits[3][2]);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->state().focused);
    EXPECT_EQ(Surface()->focusChild(), cell);
    // The arrays are indexed column first. The mirrored cell is checked so that swapped indices
    // would show.
    EXPECT_FALSE(Of(m_dlg.m_hexEdits[2][3])->state().focused);
    // The description joins the row label's address and the column header.
    EXPECT_EQ(Utf8(cell->text(QAccessible::Description)), "0x00000020 03");

    QAccessibleTextInterface* text = cell->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Utf8(text->text(0, text->characterCount())), "3F");
    int start = -1, end = -1;
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    // The whole text is selected with the caret at its end, so the digit typed further down
    // replaces both characters.
    EXPECT_EQ(end, 2);
    EXPECT_EQ(text->cursorPosition(), 2);
    // The characters stand inside the cell, one after the other.
    const QRect first = text->characterRect(0), second = text->characterRect(1);
    EXPECT_TRUE(cell->rect().contains(first)) << first.x() << "," << first.y();
    EXPECT_TRUE(cell->rect().contains(second));
    EXPECT_GT(first.width(), 0);
    // QRect::right() is the last column inside the rectangle, so a neighbour that touches it
    // starts at right() + 1.
    EXPECT_EQ(second.left(), first.right() + 1);
    EXPECT_EQ(text->offsetAtPoint(second.center()), 1);
    // Labels have no text interface of their own: their name is their text.
    EXPECT_EQ(Of(m_dlg.m_rowLabels[2])->textInterface(), nullptr);

    pt::Type(&m_dlg, "4");
    pt::ProcessEvents();
    // The same text interface is asked again without being fetched anew: it reads the cell's
    // present text, not a copy from the time of the hover.
    EXPECT_EQ(Utf8(text->text(0, text->characterCount())), "4");
    EXPECT_EQ(Utf8(cell->text(QAccessible::Name)), "4");
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(text->cursorPosition(), 1);

    // A reader may move the caret and select as the program does.
    pt::Type(&m_dlg, "1");
    // The arguments are the selection's index, its start and its end. The result is read back
    // through CEdit, which shows that the reader's change reached the control itself.
    text->setSelection(0, 0, 1);
    CEdit& edit = m_dlg.m_hexEdits[3][2];
    int s = -1, e = -1;
    edit.GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 1);

    // The description follows the row label: the page moved under it.
    Press(VK_NEXT);
    EXPECT_TRUE(cell->state().focused);
    // One page step is 0x130, or 19 rows, so row 2 moves from 0x20 to 0x150. The focus stays on
    // the same cell while the address under it changes.
    EXPECT_EQ(Utf8(cell->text(QAccessible::Description)), "0x00000150 03");
}

TEST_F(AccessibleTreeTest, CaptionAndLabelsReadWhatTheyShow)
{
    const std::string path = m_files.CreateFile("small.bin", std::string(100, 'x'));
    // Answers in place of the file dialog with the path and IDOK. The lambda holds path by
    // reference, so the hook is taken out again before the test ends.
    pt::SetFileDialogHook([&](CString& chosen) {
        chosen = path.c_str();
        return IDOK;
    });
    ASSERT_TRUE(pt::TriggerMenuItem(&m_dlg, ID_FILE_OPEN));
    pt::ProcessEvents();
    pt::SetFileDialogHook(nullptr);
    EXPECT_EQ(Utf8(Surface()->parent()->text(QAccessible::Name)), "Varnel:  " + path);
    EXPECT_EQ(Utf8(Of(m_dlg.m_percentLabel)->text(QAccessible::Name)), "0%");

    ASSERT_TRUE(pt::TriggerMenuItem(&m_dlg, ID_ENCODING_DOS));
    pt::ProcessEvents();
    EXPECT_EQ(Utf8(Of(m_dlg.m_encodingLabel)->text(QAccessible::Name)), "Кодировка: Dos");
}

// Posted once the About box's own loop runs: notes what a reader finds,
// then closes the box.
class ReadAbout : public CDialogAbout {
public:
    explicit ReadAbout(CWnd* owner) : CDialogAbout(owner), m_owner(owner) {}

    CWnd* m_owner;
    bool m_read = false;
    // Starting values that a successful reading does not leave, so a box that was never read
    // cannot pass for one that was.
    int m_children = -1;
    QAccessible::Role m_role = QAccessible::NoRole;
    std::string m_text;
    bool m_ownerDisabled = false, m_ownerSurfaceDisabled = false, m_ownerLabelDisabled = false;

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CDialogAbout::OnInitDialog();
        // Posted rather than sent: the message waits in the queue until this function has returned
        // and the box's loop takes it.
        PostMessage(WM_USER + 100);
        return result;
    }
    LRESULT OnRead(WPARAM, LPARAM)
    {
        // Set before anything is looked up, so the test can tell a handler that never ran from one
        // that found no surface.
        m_read = true;
        if (QAccessibleInterface* surface = pt::AccessibleSurface(this)) {
            m_children = surface->childCount();
            if (QAccessibleInterface* text = surface->child(0)) {
                m_role = text->role();
                m_text = Utf8(text->text(QAccessible::Name));
            }
        }
        QAccessibleInterface* ownerSurface = pt::AccessibleSurface(m_owner);
        m_ownerDisabled = pt::AccessibleWindow(m_owner)->state().disabled;
        m_ownerSurfaceDisabled = ownerSurface->state().disabled;
        // Child 0 is the percent label, so child 1 is the first row label. It should read disabled
        // because its owner is, not through a change of its own.
        m_ownerLabelDisabled = ownerSurface->child(1)->state().disabled;
        // Ends the modal loop; without it DoModal in the test would not return. IDOK is the result
        // the test expects.
        EndDialog(IDOK);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReadAbout, CDialogAbout)
    ON_MESSAGE(WM_USER + 100, OnRead)
END_MESSAGE_MAP()

TEST_F(AccessibleTreeTest, TheAboutTextReadsAndItsOwnerReadsDisabledWhileItIsUp)
{
    AfxGetApp()->m_pMainWnd = &m_dlg;
    ReadAbout about(&m_dlg);
    EXPECT_EQ(about.DoModal(), IDOK);
    // Cleared so that the application does not keep a pointer to this test's dialog.
    AfxGetApp()->m_pMainWnd = nullptr;
    ASSERT_TRUE(about.m_read);
    EXPECT_EQ(about.m_children, 1);
    EXPECT_EQ(about.m_role, QAccessible::StaticText);
    EXPECT_EQ(about.m_text, ABOUT_TEXT);
    EXPECT_TRUE(about.m_ownerDisabled);
    EXPECT_TRUE(about.m_ownerSurfaceDisabled);
    EXPECT_TRUE(about.m_ownerLabelDisabled) << "a row label of the owner";

    // DoModal has returned by now, so the owner, its surface and the label must all read enabled
    // again.
    EXPECT_FALSE(pt::AccessibleWindow(&m_dlg)->state().disabled);
    EXPECT_FALSE(Surface()->state().disabled);
    EXPECT_FALSE(Surface()->child(1)->state().disabled);
}

TEST_F(AccessibleTreeTest, WithNoReaderListeningNoEventIsBuilt)
{
    OpenFile(m_files.CreateFile("varied.bin", VariedFile(400)));
    // The reader's objects exist already: only listening may build events.
    ASSERT_NE(Of(m_dlg.m_hexEdits[3][2]), nullptr);
    // Counted after the file is open and the objects exist, so the comparison covers just the
    // steps below: a focus change, typing, paging, hiding and showing.
    const unsigned long before = pt::AccessibleEventsBuilt();
    HoverCharCell(3, 2);
    pt::Type(&m_dlg, "41");
    Press(VK_NEXT);
    m_dlg.m_percentLabel.ShowWindow(SW_HIDE);
    m_dlg.m_percentLabel.ShowWindow(SW_SHOW);
    EXPECT_EQ(pt::AccessibleEventsBuilt(), before);
    ASSERT_TRUE(m_dlg.m_hexEdits[3][2].SendMessage(WM_GETTEXTLENGTH) == 2) << "the keys did reach the cell";
}

TEST_F(AccessibleTreeTest, AWindowsObjectGoesWithTheWindow)
{
    QAccessibleInterface* cell = Of(m_dlg.m_hexEdits[0][0]);
    ASSERT_NE(cell, nullptr);
    // The id is kept because the pointer must not be used once the window is destroyed. Looking
    // the id up afterwards is safe and gives null when the object has gone.
    const QAccessible::Id id = QAccessible::uniqueId(cell);
    m_dlg.m_percentLabel.ShowWindow(SW_HIDE);
    // Hiding one label takes it out of the child count, 678 to 677, although its window still
    // exists.
    EXPECT_EQ(Surface()->childCount(), WINDOWS - 1) << "a hidden window is not read";
    m_dlg.DestroyWindow();
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

}  // namespace
