// The EDIT class on real windows, driven through real input on the
// offscreen platform: what the parent hears, what the edit holds, what
// the backing image shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/public/CEdit.h"
#include "platform/public/Clipboard.h"
#include "platform/public/CFont.h"
#include "platform/public/CWnd.h"
#include "platform/testing/PlatformTesting.h"

namespace pt = platform_testing;

namespace {

struct Command {
    UINT code;
    UINT id;
    HWND from;
    std::string text;  // the sender's text when the parent heard it
};

// A top-level window that records the WM_COMMAND messages it gets.
class RecordingParent : public CWnd {
public:
    std::vector<Command> commands;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND) {
            CString text;
            if (CWnd* from = CWnd::FromHandle(HWND(lParam)))
                from->GetWindowText(text);
            commands.push_back({HIWORD(wParam), LOWORD(wParam), HWND(lParam), text.str()});
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<std::string> Changes(HWND from) const
    {
        std::vector<std::string> texts;
        for (const Command& c : commands) {
            if (c.code == EN_CHANGE && c.from == from)
                texts.push_back(c.text);
        }
        return texts;
    }

    // What its message map's EN_CHANGE entries for controls 1 and 2 ran.
    int mapChanges[3] = {0, 0, 0};
    void OnChange1() { ++mapChanges[1]; }
    void OnChange2() { ++mapChanges[2]; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingParent, CWnd)
    ON_CONTROL(EN_CHANGE, 1, OnChange1)
    ON_CONTROL(EN_CHANGE, 2, OnChange2)
END_MESSAGE_MAP()

// An edit that takes its own EN_CHANGE back from the parent.
class ReflectingEdit : public CEdit {
public:
    std::vector<std::string> changes;
    void OnChange()
    {
        CString text;
        GetWindowText(text);
        changes.push_back(text.str());
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingEdit, CEdit)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

// An edit whose message map takes WM_COPY, WM_CUT and WM_PASTE and does
// not pass them on, noting each with the clipboard's text at that moment.
class ClipboardWatchingEdit : public CEdit {
public:
    struct Seen {
        UINT message;
        std::string clipboard;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    LRESULT OnCopy(WPARAM, LPARAM) { return Note(WM_COPY); }
    LRESULT OnCut(WPARAM, LPARAM) { return Note(WM_CUT); }
    LRESULT OnPaste(WPARAM, LPARAM) { return Note(WM_PASTE); }
    DECLARE_MESSAGE_MAP()

private:
    LRESULT Note(UINT message)
    {
        seen.push_back({message, GetClipboardText().str()});
        return 0;
    }
};

BEGIN_MESSAGE_MAP(ClipboardWatchingEdit, CEdit)
    ON_MESSAGE(WM_COPY, OnCopy)
    ON_MESSAGE(WM_CUT, OnCut)
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

using Texts = std::vector<std::string>;

constexpr DWORD kCellStyle = 0x50010001;  // WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_CENTER
constexpr DWORD kLeftStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT;

class EditWindow : public testing::Test {
protected:
    void SetUp() override
    {
        pt::EnsureApplication();
        LOGFONT lf{};
        lf.lfHeight = -12;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(lf.lfFaceName, "Tahoma");
        ASSERT_TRUE(m_font.CreateFontIndirect(&lf));
        const RECT frame{100, 100, 400, 200};
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "edit test", WS_POPUP | WS_VISIBLE, frame,
                                      nullptr, 0));
        pt::ProcessEvents();
    }

    void TearDown() override
    {
        m_parent.DestroyWindow();
        pt::ProcessEvents();
    }

    // A hex cell as the grid makes it: 21 x 16, centred, the font, limit 2.
    CEdit& MakeCell(int x, int y, const char* text)
    {
        return MakeEdit(kCellStyle, x, y, 21, 16, text, 2);
    }

    CEdit& MakeEdit(DWORD style, int x, int y, int width, int height, const char* text, int limit = 0)
    {
        m_edits.push_back(std::make_unique<CEdit>());
        CEdit& edit = *m_edits.back();
        EXPECT_TRUE(edit.Create(style, RECT{x, y, x + width, y + height}, &m_parent, UINT(m_edits.size())));
        edit.SendMessage(WM_SETFONT, WPARAM(m_font.m_hObject), TRUE);
        if (limit != 0)
            edit.SendMessage(EM_LIMITTEXT, WPARAM(limit));
        edit.SetWindowText(text);
        pt::ProcessEvents();
        m_parent.commands.clear();
        return edit;
    }

    static std::string TextOf(const CWnd& wnd)
    {
        CString text;
        wnd.GetWindowText(text);
        return text.str();
    }

    static std::pair<int, int> Sel(const CEdit& edit)
    {
        int start = -1;
        int end = -1;
        edit.GetSel(start, end);
        return {start, end};
    }

    // Counts the pixels of a colour inside an edit's rectangle.
    int CountPixels(const RECT& r, COLORREF color)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x)
                n += pt::Pixel(&m_parent, x, y) == color ? 1 : 0;
        }
        return n;
    }

    CFont m_font;
    RecordingParent m_parent;
    std::vector<std::unique_ptr<CEdit>> m_edits;
};

TEST_F(EditWindow, TypingFourThenOneOverSelectionReportsEachChange)
{
    CEdit& cell = MakeCell(10, 10, "3F");
    cell.SetFocus();
    cell.SendMessage(EM_SETSEL, 0, 2);
    cell.SendMessage(EM_SCROLLCARET);
    m_parent.commands.clear();

    pt::Type(&m_parent, "4");
    EXPECT_EQ(m_parent.Changes(cell), Texts{"4"});
    pt::Type(&m_parent, "1");
    EXPECT_EQ(m_parent.Changes(cell), (Texts{"4", "41"}));
    const Command& last = m_parent.commands.back();
    EXPECT_EQ(last.id, 1u);
    EXPECT_EQ(last.from, cell.GetSafeHwnd());
}

TEST_F(EditWindow, ChangeReachesParentMapOrIsReflectedToTheEdit)
{
    CEdit& plain = MakeCell(10, 10, "");
    ReflectingEdit reflecting;
    ASSERT_TRUE(reflecting.Create(kCellStyle, RECT{40, 10, 61, 26}, &m_parent, 2));
    reflecting.LimitText(2);
    m_parent.mapChanges[1] = 0;

    plain.SetFocus();
    pt::Type(&m_parent, "4");
    EXPECT_EQ(m_parent.mapChanges[1], 1);

    reflecting.SetFocus();
    pt::Type(&m_parent, "41");
    EXPECT_EQ(reflecting.changes, (Texts{"4", "41"}));
    EXPECT_EQ(m_parent.mapChanges[2], 0);
    pt::Type(&m_parent, "7");
    EXPECT_EQ(reflecting.changes.size(), 2u);
}

TEST_F(EditWindow, KeystrokeRefusedByLimitChangesAndSendsNothing)
{
    CEdit& cell = MakeCell(10, 10, "41");
    cell.SetFocus();
    cell.SendMessage(EM_SETSEL, 2, 2);
    m_parent.commands.clear();

    pt::Type(&m_parent, "7");
    EXPECT_EQ(TextOf(cell), "41");
    EXPECT_TRUE(m_parent.commands.empty());
    EXPECT_EQ(Sel(cell), std::make_pair(2, 2));

    // Mid-text the limit refuses as well.
    cell.SendMessage(EM_SETSEL, 1, 1);
    pt::Type(&m_parent, "7");
    EXPECT_EQ(TextOf(cell), "41");
    EXPECT_TRUE(m_parent.commands.empty());
}

TEST_F(EditWindow, SetTextReportsChangeAndPutsCaretAtStart)
{
    CEdit& cell = MakeCell(10, 10, "");
    cell.SendMessage(EM_SETSEL, 0, -1);
    cell.SetWindowText("A0");
    EXPECT_EQ(m_parent.Changes(cell), Texts{"A0"});
    EXPECT_EQ(Sel(cell), std::make_pair(0, 0));
    EXPECT_EQ(cell.GetWindowTextLength(), 2);
    // The limit is for the user only.
    cell.SetWindowText("12345");
    EXPECT_EQ(TextOf(cell), "12345");
}

TEST_F(EditWindow, BackspaceAndDeleteReportOneChangeEach)
{
    CEdit& cell = MakeCell(10, 10, "41");
    cell.SetFocus();
    cell.SendMessage(EM_SETSEL, 2, 2);
    m_parent.commands.clear();

    pt::Key(&m_parent, VK_BACK, "\b");
    EXPECT_EQ(m_parent.Changes(cell), Texts{"4"});
    pt::Key(&m_parent, VK_BACK, "\b");
    EXPECT_EQ(m_parent.Changes(cell), (Texts{"4", ""}));
    // Nothing left to delete: nothing to report.
    pt::Key(&m_parent, VK_BACK, "\b");
    EXPECT_EQ(m_parent.Changes(cell).size(), 2u);

    cell.SetWindowText("AB");
    m_parent.commands.clear();
    pt::Key(&m_parent, VK_DELETE);
    EXPECT_EQ(m_parent.Changes(cell), Texts{"B"});
    pt::Key(&m_parent, VK_END);
    pt::Key(&m_parent, VK_DELETE);
    EXPECT_EQ(m_parent.Changes(cell), Texts{"B"});
}

TEST_F(EditWindow, ShiftArrowsSelectAndTypingReplacesSelection)
{
    CEdit& edit = MakeEdit(kLeftStyle, 10, 10, 120, 16, "abcd");
    edit.SetFocus();
    pt::Key(&m_parent, VK_END);
    pt::Key(&m_parent, VK_LEFT, "", MK_SHIFT);
    pt::Key(&m_parent, VK_LEFT, "", MK_SHIFT);
    EXPECT_EQ(Sel(edit), std::make_pair(2, 4));
    pt::Key(&m_parent, VK_HOME, "", MK_SHIFT);
    EXPECT_EQ(Sel(edit), std::make_pair(0, 4));
    pt::Key(&m_parent, VK_RIGHT);
    EXPECT_EQ(Sel(edit), std::make_pair(4, 4));
    pt::Key(&m_parent, VK_LEFT);
    pt::Key(&m_parent, VK_HOME, "", MK_SHIFT);
    pt::Type(&m_parent, "x");
    EXPECT_EQ(TextOf(edit), "xd");
    EXPECT_EQ(m_parent.Changes(edit), Texts{"xd"});
}

TEST_F(EditWindow, ClickPlacesCaretAndDragSelects)
{
    CEdit& edit = MakeEdit(kLeftStyle, 10, 10, 150, 16, "abcdef");
    pt::Click(&m_parent, 10 + 149, 18);
    EXPECT_EQ(CWnd::GetFocus(), &edit);
    EXPECT_EQ(Sel(edit), std::make_pair(6, 6));
    pt::Click(&m_parent, 10, 18);
    EXPECT_EQ(Sel(edit), std::make_pair(0, 0));

    pt::MouseButton(&m_parent, 10, 18, true);
    pt::MouseMove(&m_parent, 80, 18, MK_LBUTTON);
    pt::MouseMove(&m_parent, 159, 18, MK_LBUTTON);
    pt::MouseButton(&m_parent, 159, 18, false);
    EXPECT_EQ(Sel(edit), std::make_pair(0, 6));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Moving the mouse after the release selects nothing more.
    pt::MouseMove(&m_parent, 10, 18);
    EXPECT_EQ(Sel(edit), std::make_pair(0, 6));
    EXPECT_TRUE(m_parent.Changes(edit).empty());
}

TEST_F(EditWindow, DoubleClickSelectsTheWordSoTypingReplacesIt)
{
    CEdit& cell = MakeCell(10, 10, "44");
    m_parent.commands.clear();
    pt::DoubleClick(&m_parent, 20, 18);
    EXPECT_EQ(CWnd::GetFocus(), &cell);
    EXPECT_EQ(Sel(cell), std::make_pair(0, 2));
    pt::Type(&m_parent, "7a");
    EXPECT_EQ(m_parent.Changes(cell), (Texts{"7", "7a"}));

    CEdit& words = MakeEdit(kLeftStyle, 10, 40, 150, 16, "ab cd");
    pt::DoubleClick(&m_parent, 11, 48);
    EXPECT_EQ(Sel(words), std::make_pair(0, 2));
}

// Clicks land by the aligned text: "88" is about 14 pixels wide, so in a
// 100 pixel edit it stands in the middle (centred) or at the right.
TEST_F(EditWindow, ClickFollowsAlignedText)
{
    CEdit& centred = MakeEdit(WS_CHILD | WS_VISIBLE | ES_CENTER, 10, 10, 100, 16, "88");
    pt::Click(&m_parent, 10 + 35, 18);
    EXPECT_EQ(Sel(centred), std::make_pair(0, 0));
    pt::Click(&m_parent, 10 + 50, 18);
    EXPECT_EQ(Sel(centred), std::make_pair(1, 1));
    pt::Click(&m_parent, 10 + 65, 18);
    EXPECT_EQ(Sel(centred), std::make_pair(2, 2));

    CEdit& right = MakeEdit(WS_CHILD | WS_VISIBLE | ES_RIGHT, 10, 40, 100, 16, "88");
    pt::Click(&m_parent, 10 + 70, 48);
    EXPECT_EQ(Sel(right), std::make_pair(0, 0));
    pt::Click(&m_parent, 10 + 99, 48);
    EXPECT_EQ(Sel(right), std::make_pair(2, 2));
}

TEST_F(EditWindow, CellTextIsCentred)
{
    MakeCell(10, 10, "88");
    int left = -1;
    int right = -1;
    for (int x = 10; x < 31; ++x) {
        bool ink = false;
        for (int y = 10; y < 26; ++y)
            ink = ink || pt::Pixel(&m_parent, x, y) != GetSysColor(COLOR_WINDOW);
        if (ink) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    ASSERT_GE(left, 0);
    const int leftGap = left - 10;
    const int rightGap = 30 - right;
    // Centring goes by the advance width, so side bearings of the face may
    // tilt the ink by a pixel or two; left or right alignment is far off.
    EXPECT_LE(std::abs(leftGap - rightGap), 2) << leftGap << " " << rightGap;
}

TEST_F(EditWindow, EnabledIsWhiteDisabledIsGrey)
{
    CEdit& cell = MakeCell(10, 10, "3F");
    const RECT r{10, 10, 31, 26};
    EXPECT_EQ(pt::Pixel(&m_parent, 11, 11), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(pt::Pixel(&m_parent, 30, 25), GetSysColor(COLOR_WINDOW));
    EXPECT_GT(CountPixels(r, GetSysColor(COLOR_WINDOWTEXT)), 0);

    cell.EnableWindow(FALSE);
    pt::ProcessEvents();
    EXPECT_EQ(pt::Pixel(&m_parent, 11, 11), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pt::Pixel(&m_parent, 30, 25), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(CountPixels(r, GetSysColor(COLOR_WINDOW)), 0);
    EXPECT_EQ(CountPixels(r, GetSysColor(COLOR_WINDOWTEXT)), 0);

    cell.EnableWindow(TRUE);
    pt::ProcessEvents();
    EXPECT_EQ(pt::Pixel(&m_parent, 11, 11), GetSysColor(COLOR_WINDOW));
}

TEST_F(EditWindow, SelectionAndCaretShowOnlyWhileFocused)
{
    CEdit& a = MakeCell(10, 10, "3F");
    CEdit& b = MakeCell(40, 10, "00");
    const RECT ra{10, 10, 31, 26};
    a.SetFocus();
    a.SendMessage(EM_SETSEL, 0, 2);
    pt::ProcessEvents();
    EXPECT_GT(CountPixels(ra, GetSysColor(COLOR_HIGHLIGHT)), 20);

    b.SetFocus();
    pt::ProcessEvents();
    EXPECT_EQ(CountPixels(ra, GetSysColor(COLOR_HIGHLIGHT)), 0);
    // The selection is kept, only hidden.
    EXPECT_EQ(Sel(a), std::make_pair(0, 2));
}

// Each state of a hex cell painted with kept pictures is what drawing it
// gives; a state that differs only in focus, selection, caret or enabled
// state does not take another state's picture.
TEST_F(EditWindow, KeptCellPicturesFollowEveryState)
{
    CEdit& cell = MakeCell(10, 10, "3F");
    CEdit& other = MakeCell(40, 10, "00");
    struct State {
        const char* name;
        const char* text;
        bool enabled, focused;
        int selStart, selEnd;
    };
    const State states[] = {
        {"plain", "3F", true, false, 0, 0},
        {"disabled", "3F", false, false, 0, 0},
        {"selected", "3F", true, true, 0, 2},
        {"caret after the first digit", "3F", true, true, 1, 1},
        {"caret at the end", "3F", true, true, 2, 2},
        {"one digit, caret after it", "4", true, true, 1, 1},
        {"other text", "41", true, false, 0, 0},
    };
    auto show = [&](const State& s) {
        other.SetFocus();
        cell.EnableWindow(s.enabled ? TRUE : FALSE);
        cell.SetWindowText(s.text);
        if (s.focused)
            cell.SetFocus();
        cell.SendMessage(EM_SETSEL, WPARAM(s.selStart), LPARAM(s.selEnd));
        // The caret shows right after each change, in its first phase.
        cell.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
        std::vector<COLORREF> pixels;
        for (int y = 10; y < 26; ++y)
            for (int x = 10; x < 31; ++x)
                pixels.push_back(pt::Pixel(&m_parent, x, y));
        return pixels;
    };
    std::vector<std::vector<COLORREF>> drawn;
    pt::SetCellImagesEnabled(false);
    for (const State& s : states)
        drawn.push_back(show(s));
    pt::SetCellImagesEnabled(true);
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < std::size(states); ++i)
            EXPECT_EQ(show(states[i]), drawn[i]) << states[i].name << ", pass " << pass;
    for (std::size_t i = 0; i < std::size(states); ++i)
        for (std::size_t j = i + 1; j < std::size(states); ++j)
            EXPECT_NE(drawn[i], drawn[j]) << states[i].name << " and " << states[j].name << " look alike";
}

TEST_F(EditWindow, CaretIsAOnePixelColumnInTheTextColour)
{
    CEdit& edit = MakeEdit(kLeftStyle, 10, 10, 60, 16, "");
    const RECT r{10, 10, 70, 26};
    EXPECT_EQ(CountPixels(r, GetSysColor(COLOR_WINDOWTEXT)), 0);
    edit.SetFocus();
    pt::ProcessEvents();
    const int dark = CountPixels(r, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_GE(dark, 10);
    EXPECT_LE(dark, 16);
    int columns = 0;
    for (int x = r.left; x < r.right; ++x)
        columns += CountPixels(RECT{x, r.top, x + 1, r.bottom}, GetSysColor(COLOR_WINDOWTEXT)) > 0 ? 1 : 0;
    EXPECT_EQ(columns, 1);
}

TEST_F(EditWindow, CopyAndPasteThroughTheClipboard)
{
    CEdit& source = MakeEdit(kLeftStyle, 10, 10, 80, 16, "a1b2");
    CEdit& cell = MakeCell(10, 40, "");
    source.SetFocus();
    pt::Key(&m_parent, 'A', "\x01", MK_CONTROL);
    EXPECT_EQ(Sel(source), std::make_pair(0, 4));
    pt::Key(&m_parent, 'C', "\x03", MK_CONTROL);
    EXPECT_TRUE(m_parent.Changes(source).empty());

    // The cell takes what fits its limit of 2.
    cell.SetFocus();
    m_parent.commands.clear();
    pt::Key(&m_parent, 'V', "\x16", MK_CONTROL);
    EXPECT_EQ(TextOf(cell), "a1");
    EXPECT_EQ(m_parent.Changes(cell), Texts{"a1"});
    // Full: a second paste changes nothing and reports nothing.
    pt::Key(&m_parent, 'V', "\x16", MK_CONTROL);
    EXPECT_EQ(m_parent.Changes(cell).size(), 1u);

    // Cut: the text goes to the clipboard and the edit reports its change.
    source.SetFocus();
    source.SendMessage(EM_SETSEL, 1, 3);
    m_parent.commands.clear();
    pt::Key(&m_parent, 'X', "\x18", MK_CONTROL);
    EXPECT_EQ(m_parent.Changes(source), Texts{"a2"});
    cell.SendMessage(EM_SETSEL, 0, -1);
    cell.SendMessage(WM_PASTE);
    EXPECT_EQ(TextOf(cell), "1b");
}

TEST_F(EditWindow, ClipboardCarriesCyrillicAsCp1251Bytes)
{
    CEdit& source = MakeEdit(kLeftStyle, 10, 10, 80, 16, "\xD0\x96\xD0\xB8");  // UTF-8
    CEdit& target = MakeEdit(kLeftStyle, 10, 40, 80, 16, "");
    source.SendMessage(EM_SETSEL, 0, -1);
    source.SendMessage(WM_COPY);
    target.SendMessage(WM_PASTE);
    EXPECT_EQ(TextOf(target), "\xC6\xE8");
    // Into a text that is already UTF-8 beyond ASCII the letters go as UTF-8.
    CEdit& utf8 = MakeEdit(kLeftStyle, 10, 70, 80, 16, "\xD0\x96");
    utf8.SendMessage(EM_SETSEL, 2, 2);
    utf8.SendMessage(WM_PASTE);
    EXPECT_EQ(TextOf(utf8), "\xD0\x96\xD0\x96\xD0\xB8");
    // And back: copying the 1251 bytes puts the same letters on the clipboard.
    target.SendMessage(EM_SETSEL, 0, -1);
    target.SendMessage(WM_COPY);
    utf8.SendMessage(EM_SETSEL, 2, 6);
    utf8.SendMessage(WM_PASTE);
    EXPECT_EQ(TextOf(utf8), "\xD0\x96\xD0\x96\xD0\xB8");
}

// As in the system's edit, the clipboard keys send the edit the clipboard
// messages, so a control built on it sees each copy, cut and paste in its
// message map, and one that keeps a message from the base changes nothing.
TEST_F(EditWindow, ClipboardKeysGoThroughTheClipboardMessages)
{
    ClipboardWatchingEdit edit;
    ASSERT_TRUE(edit.Create(kLeftStyle, RECT{10, 10, 130, 26}, &m_parent, 3));
    edit.SetWindowText("abcd");
    edit.SetFocus();
    struct Case {
        UINT vk;
        const char* text;
        UINT mods;
        UINT message;
    };
    const Case cases[] = {
        {'C', "\x03", MK_CONTROL, WM_COPY},     {VK_INSERT, "", MK_CONTROL, WM_COPY},
        {'X', "\x18", MK_CONTROL, WM_CUT},      {VK_DELETE, "", MK_SHIFT, WM_CUT},
        {'V', "\x16", MK_CONTROL, WM_PASTE},    {VK_INSERT, "", MK_SHIFT, WM_PASTE},
    };
    // Read whole: line breaks and letters beyond ASCII, in UTF-8.
    const std::string clipboard = "x\n\xD0\x96y";
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.vk) + " with modifiers " + std::to_string(c.mods));
        pt::SetClipboardText(clipboard.c_str());
        edit.SendMessage(EM_SETSEL, 1, 3);
        m_parent.commands.clear();
        edit.seen.clear();
        pt::Key(&m_parent, c.vk, c.text, c.mods);
        pt::ProcessEvents();
        EXPECT_EQ(edit.seen, (std::vector<ClipboardWatchingEdit::Seen>{{c.message, clipboard}}));
        EXPECT_EQ(TextOf(edit), "abcd");
        EXPECT_EQ(Sel(edit), std::make_pair(1, 3));
        EXPECT_TRUE(m_parent.Changes(edit).empty());
        EXPECT_EQ(pt::ClipboardText(), clipboard);
    }
    pt::SetClipboardText("");
    EXPECT_EQ(GetClipboardText(), "");
}

// A control character is no text: typed, it changes nothing (Ctrl+8 and
// Ctrl+Backspace type 0x7F under X11).
TEST_F(EditWindow, ControlCharactersTypeNothing)
{
    CEdit& edit = MakeEdit(kLeftStyle, 10, 10, 120, 16, "ab");
    edit.SetFocus();
    edit.SendMessage(EM_SETSEL, 1, 1);
    struct Case {
        UINT vk;
        std::string text;
        UINT mods;
    };
    std::vector<Case> cases = {{'8', "\x7F", MK_CONTROL}, {VK_BACK, "\x7F", MK_CONTROL}, {0, "\x7F", 0}};
    // All but the edit's own commands: Ctrl+A, Ctrl+C, Backspace, Ctrl+V and
    // Ctrl+X. Tab, Return and Escape come alone, as the dialog takes their keys.
    for (char c = 0x01; c < 0x20; ++c)
        if (c != 0x01 && c != 0x03 && c != 0x08 && c != 0x16 && c != 0x18)
            cases.push_back({0, std::string(1, c), 0});
    for (const Case& c : cases) {
        SCOPED_TRACE("character " + std::to_string(int(static_cast<unsigned char>(c.text[0]))) + " with the key " +
                     std::to_string(c.vk));
        m_parent.commands.clear();
        pt::Key(&m_parent, c.vk, c.text.c_str(), c.mods);
        pt::ProcessEvents();
        EXPECT_EQ(TextOf(edit), "ab");
        EXPECT_EQ(Sel(edit), std::make_pair(1, 1));
        EXPECT_TRUE(m_parent.Changes(edit).empty());
    }
}

TEST_F(EditWindow, MessagesOfTheCEditMembers)
{
    CEdit& edit = MakeEdit(kLeftStyle, 10, 10, 80, 16, "abcdef");
    EXPECT_EQ(edit.GetLimitText(), 32767u);
    edit.LimitText(3);
    EXPECT_EQ(edit.GetLimitText(), 3u);
    edit.LimitText(0);
    EXPECT_EQ(edit.GetLimitText(), 0x7FFFFFFEu);
    edit.SetSel(1, 4);
    EXPECT_EQ(Sel(edit), std::make_pair(1, 4));
    EXPECT_EQ(edit.SendMessage(EM_GETSEL), LRESULT(MAKELONG(1, 4)));
    edit.SetSel(0, -1);
    EXPECT_EQ(Sel(edit), std::make_pair(0, 6));
    edit.SetSel(-1, 0);
    EXPECT_EQ(Sel(edit), std::make_pair(6, 6));
    EXPECT_EQ(HFONT(edit.SendMessage(WM_GETFONT)), m_font.m_hObject);

    char small[4];
    EXPECT_EQ(edit.SendMessage(WM_GETTEXT, sizeof small, LPARAM(small)), 3);
    EXPECT_STREQ(small, "abc");
}

TEST_F(EditWindow, NarrowEditScrollsToKeepTheCaretVisible)
{
    CEdit& edit = MakeEdit(kLeftStyle, 10, 10, 30, 16, "0123456789abcdef");
    edit.SetFocus();
    edit.SetSel(16, 16);  // scrolls the caret into view
    pt::ProcessEvents();
    // The end of the text is in view: a click at the right edge lands there.
    pt::Click(&m_parent, 10 + 29, 18);
    EXPECT_EQ(Sel(edit), std::make_pair(16, 16));
    pt::Key(&m_parent, VK_HOME);
    pt::Click(&m_parent, 10, 18);
    EXPECT_EQ(Sel(edit), std::make_pair(0, 0));
}

}  // namespace
