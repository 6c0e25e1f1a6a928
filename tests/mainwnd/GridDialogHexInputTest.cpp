// A hex cell takes hex digits and nothing else: any other character, typed
// or pasted, leaves the cell and the file as they were and reports no
// change. Real key events and the real clipboard throughout; the file's
// writes are counted at the system call.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "GridDialogFixture.h"
#include "controls/CellMessages.h"
#include "platform/testing/PlatformTesting.h"
#include "tests/support/TestFiles.h"

namespace pt = platform_testing;
using platform_seam::FileCall;

namespace {

// A text as a failure message shows it, control characters as \xNN.
std::string Shown(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += c < 0x20 || c == 0x7F ? std::string(hex) : std::string(1, char(c));
    }
    return '"' + out + '"';
}

// What a cell and the file are expected to hold afterwards. The defaults
// are a refusal: the cell keeps its digits, both still selected, nothing
// is reported and nothing is written.
struct Outcome {
    const char* cell = nullptr;  // null: the digits it had
    int byte = -1;               // -1: the byte it had
    int changes = 0;             // WM_CELL_EDIT_CHANGED reports
    int writes = 0;              // write calls on the file
};

class GridHexInputTest : public GridDialogTest {
protected:
    void SetUp() override
    {
        GridDialogTest::SetUp();
        m_dlg.ClearSelection();
        m_bytes = PatternBytes(320);
        m_path = m_files.CreateFile("page.bin", m_bytes);
        OpenFile(m_path);
        pt::SetFileFaultHook([this](FileCall call) {
            m_writes += call == FileCall::Write;
            return 0;
        });
    }
    void TearDown() override
    {
        pt::SetFileFaultHook(nullptr);
        pt::SetClipboardText("");
        GridDialogTest::TearDown();
    }

    // A cell no case has used yet, hovered as a user does before typing:
    // it has the focus and both of its digits are selected.
    CCellEdit& NextCell()
    {
        m_col = m_next % GRID_COLS;
        m_row = m_next / GRID_COLS;
        ++m_next;
        Hover(m_dlg.m_charLabels[m_col][m_row]);
        m_dlg.m_log.clear();
        m_writes = 0;
        return m_dlg.m_hexEdits[m_col][m_row];
    }

    // Types a text one key per character, each with the key a US keyboard
    // has for it (none for the others, as for a key the layer has no code
    // for: the character alone).
    void TypeKeys(const std::string& text)
    {
        pt::Type(&m_dlg, text.c_str());
        pt::ProcessEvents();
    }

    void Expect(const Outcome& want)
    {
        const int index = m_row * GRID_COLS + m_col;
        CCellEdit& cell = m_dlg.m_hexEdits[m_col][m_row];
        char old[3];
        std::snprintf(old, sizeof old, "%02X", m_bytes[std::size_t(index)]);
        EXPECT_EQ(WindowText(cell), want.cell ? want.cell : old);
        if (!want.cell) {
            int start = -1, end = -1;
            cell.GetSel(start, end);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, 2) << "a refused key leaves the selection, so the next digit still replaces the byte";
        }
        if (want.byte >= 0)
            m_bytes[std::size_t(index)] = std::uint8_t(want.byte);
        EXPECT_EQ(test_support::ReadFileBytes(m_path), m_bytes);
        EXPECT_EQ(m_dlg.Count(WM_CELL_EDIT_CHANGED), want.changes);
        EXPECT_EQ(m_dlg.Count(WM_CELL_EDIT_CHANGED, PackCell(m_col, m_row)), want.changes);
        EXPECT_EQ(m_writes, want.writes);
    }

    Bytes m_bytes;
    std::string m_path;
    int m_next = 0;
    int m_col = 0;
    int m_row = 0;
    int m_writes = 0;
};

TEST_F(GridHexInputTest, TypedCharactersThatAreNoHexDigitChangeNothing)
{
    // Each character typed as one key of a US keyboard.
    std::vector<std::string> refused = {
        // Letters past F, signs and the blank.
        "g", "G", "x", "X", "z", "-", "+", " ", "gx-+ z",
        // Cyrillic letters, and a character 0x7F alone.
        "я", "№", "\x7F",
    };
    // Every control character but those of the edit's own commands
    // (Backspace, Ctrl+V, Ctrl+X), which change the text as editing does.
    for (char c = 0x01; c < 0x20; ++c)
        if (c != 0x08 && c != 0x16 && c != 0x18)
            refused.emplace_back(1, c);
    struct Chord {
        const char* text;
        UINT vk;
        UINT mods;
    };
    const Chord refusedChords[] = {
        // The Russian layout's letters on the keys A to F, and a capital.
        {"ф", 'A', 0}, {"и", 'B', 0}, {"с", 'C', 0}, {"в", 'D', 0}, {"у", 'E', 0}, {"а", 'F', 0},
        {"Ф", 'A', MK_SHIFT},
        // Ctrl+8 and Ctrl+Backspace, which X11 types as the character 0x7F.
        {"\x7F", '8', MK_CONTROL}, {"\x7F", VK_BACK, MK_CONTROL},
    };
    struct Case {
        const char* keys;
        Outcome want;
    };
    const Case accepted[] = {
        // Digits go in and are written at once.
        {"4", {"4", 0x04, 1, 1}},
        {"41", {"41", 0x41, 2, 2}},
        {"a", {"a", 0x0A, 1, 1}},
        {"F", {"F", 0x0F, 1, 1}},
        // Around a refused key the digits still go in.
        {"0x", {"0", 0x00, 1, 1}},
        {"x4", {"4", 0x04, 1, 1}},
        {"-1", {"1", 0x01, 1, 1}},
        {"4-", {"4", 0x04, 1, 1}},
        {" 7", {"7", 0x07, 1, 1}},
    };

    for (const Case& c : accepted) {
        SCOPED_TRACE(std::string("typed ") + Shown(c.keys));
        NextCell();
        TypeKeys(c.keys);
        Expect(c.want);
    }
    for (const std::string& keys : refused) {
        SCOPED_TRACE("typed " + Shown(keys));
        NextCell();
        TypeKeys(keys);
        Expect(Outcome{});
    }
    for (const Chord& chord : refusedChords) {
        SCOPED_TRACE("typed " + Shown(chord.text) + " with the key " + std::to_string(chord.vk));
        NextCell();
        pt::Key(&m_dlg, chord.vk, chord.text, chord.mods);
        pt::ProcessEvents();
        Expect(Outcome{});
    }
}

TEST_F(GridHexInputTest, APasteHoldingAnythingButHexDigitsIsRefusedWhole)
{
    struct Case {
        const char* clipboard;  // UTF-8
        Outcome want;
    };
    const Case accepted[] = {
        {"41", {"41", 0x41, 1, 1}},
        {"7", {"7", 0x07, 1, 1}},
        {"fE", {"fE", 0xFE, 1, 1}},
        // The limit of two takes what fits.
        {"a1b2", {"a1", 0xA1, 1, 1}},
    };
    const char* const refused[] = {
        // Nothing to paste.
        "",
        // Not a digit anywhere, or not only digits: nothing of it goes in.
        "g", "x", "z", "ZZ", "-", "+", " ", "0x", "0x41", "-1", "+3", " 9", "9 ", "4g", "g4", "фи",
        "А5" /* a Cyrillic А */, "４１" /* full-width digits */, "\t", "\x7F", "4\x01",
        // A line break, though the paste would take the first line only.
        "4\n", "\n7", "5\r\n6", "x\n5",
    };
    struct Route {
        const char* name;
        void (*paste)(CWnd* dialog, CCellEdit& cell);
    };
    const Route routes[] = {
        {"Ctrl+V", [](CWnd* dialog, CCellEdit&) { pt::Key(dialog, 'V', "\x16", MK_CONTROL); }},
        {"Shift+Insert", [](CWnd* dialog, CCellEdit&) { pt::Key(dialog, VK_INSERT, "", MK_SHIFT); }},
        {"WM_PASTE", [](CWnd*, CCellEdit& cell) { cell.SendMessage(WM_PASTE); }},
    };
    const auto pasteInto = [&](const Route& route, const char* clipboard, const Outcome& want) {
        SCOPED_TRACE(std::string(route.name) + " of " + Shown(clipboard));
        CCellEdit& cell = NextCell();
        pt::SetClipboardText(clipboard);
        route.paste(&m_dlg, cell);
        pt::ProcessEvents();
        Expect(want);
    };
    for (const Route& route : routes) {
        for (const Case& c : accepted)
            pasteInto(route, c.clipboard, c.want);
        for (const char* clipboard : refused)
            pasteInto(route, clipboard, Outcome{});
    }
}

// The edit's own keys keep working in a hex cell: copy, cut (which
// empties the cell and writes nothing), paste, selection and deletion.
TEST_F(GridHexInputTest, EditingKeysStillWork)
{
    CCellEdit& first = NextCell();
    const std::string digits = WindowText(first);
    pt::Key(&m_dlg, 'C', "\x03", MK_CONTROL);
    pt::ProcessEvents();
    EXPECT_EQ(pt::ClipboardText(), digits);
    Expect({});

    pt::Key(&m_dlg, 'X', "\x18", MK_CONTROL);
    pt::ProcessEvents();
    EXPECT_EQ(pt::ClipboardText(), digits);
    Expect({"", -1, 1, 0});

    NextCell();
    pt::Key(&m_dlg, 'V', "\x16", MK_CONTROL);
    pt::ProcessEvents();
    Expect({digits.c_str(), m_bytes[0], 1, 1});

    // Right ends the selection at the end; Shift+Left takes the last digit.
    CCellEdit& third = NextCell();
    const std::string lead = WindowText(third).substr(0, 1);
    pt::Key(&m_dlg, VK_RIGHT);
    pt::Key(&m_dlg, VK_LEFT, "", MK_SHIFT);
    TypeKeys("c");
    Expect({(lead + "c").c_str(), std::stoi(lead + "c", nullptr, 16), 1, 1});
    // Home and End move the view, not the caret; Left does.
    m_dlg.m_log.clear();
    m_writes = 0;
    pt::Key(&m_dlg, VK_LEFT);
    pt::Key(&m_dlg, VK_LEFT);
    pt::Key(&m_dlg, VK_DELETE);
    pt::ProcessEvents();
    Expect({"c", 0x0C, 1, 1});
}

}  // namespace
