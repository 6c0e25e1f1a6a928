// libFuzzer target: the edit's text model under arbitrary sequences of
// keys, characters and pastes, and the reading of a hex cell's text as a
// byte value. Nothing may crash; typing and pasting never take a text past
// its limit; the caret and the anchor stay on character boundaries inside
// the text; and the cell's reading of every text equals the reference.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "controls/CellByteValue.h"
#include "platform/public/CodePage.h"
#include "platform/syscontrols/EditModel.h"
#include "tests/support/HexReference.h"

using platform_internal::EditModel;

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // A character as a key types it (a byte of code page 1251), or any
    // Unicode character, as a paste may bring.
    char32_t Char()
    {
        const std::uint8_t b = Byte();
        if (b < 0xF0)
            return Cp1251ToUnicode(b);
        return char32_t(Byte()) << 8 | Byte();
    }
    std::u32string Chars(int count)
    {
        std::u32string s;
        for (int i = 0; i < count && !Empty(); ++i)
            s += Char();
        return s;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool ValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

void CheckByteValue(std::string_view text)
{
    const std::string s(text);
    Check(CellByteValue(s.c_str(), int(s.size())) == test_support::ReferenceByteValue(s),
          "the byte value differs from the reference");
}

void CheckModel(const EditModel& m)
{
    Check(m.Anchor() >= 0 && m.Anchor() <= m.Length(), "anchor outside the text");
    Check(m.Caret() >= 0 && m.Caret() <= m.Length(), "caret outside the text");
    Check(m.IsBoundary(m.Anchor()) && m.IsBoundary(m.Caret()), "selection inside a character");
    Check(ValidUtf8(m.DisplayRange(0, m.Length())), "the text does not draw as UTF-8");
    Check(m.SelectedText().size() == std::size_t(m.SelEnd() - m.SelStart()), "selected text of the wrong size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckByteValue(std::string_view(reinterpret_cast<const char*>(data), size));

    Input in(data, size);
    EditModel m;
    // Mostly the hex cell's limit of 2; now and then another one.
    const std::uint8_t limitByte = in.Byte();
    const int limit = limitByte < 200 ? 2 : limitByte % 6;
    m.SetLimit(limit);
    Check(m.Limit() == (limit == 0 ? EditModel::LARGE_LIMIT : limit), "limit not kept");

    while (!in.Empty()) {
        const std::string before = m.Text();
        const int anchor = m.Anchor();
        const int caret = m.Caret();
        bool input = false;  // typing or pasting: the limit holds
        bool changed = false;
        const std::uint8_t op = in.Byte();
        switch (op % 16) {
        case 0:
        case 1:
        case 2: {
            // A typed character goes in as the edit encodes it; control
            // characters type nothing in the window, so they are not tried.
            const char32_t c = in.Char();
            if (c < 0x20 || c == 0x7F)
                break;
            input = true;
            changed = m.TypeChar(m.EncodeInput(std::u32string_view(&c, 1)));
            if (!changed)
                Check(m.Text() == before && m.Anchor() == anchor && m.Caret() == caret,
                      "a refused key changed the edit");
            break;
        }
        case 3: {
            std::u32string text = in.Chars(in.Byte() % 6);
            input = true;
            changed = m.Paste(m.EncodeInput(text));
            break;
        }
        case 4: changed = m.Backspace(); break;
        case 5: changed = m.Delete(); break;
        case 6: m.MoveLeft(op & 0x80); break;
        case 7: m.MoveRight(op & 0x80); break;
        case 8: m.MoveHome(op & 0x80); break;
        case 9: m.MoveEnd(op & 0x80); break;
        case 10: {
            const int start = int(std::int8_t(in.Byte())) % 5;
            const int end = int(std::int8_t(in.Byte())) % 5;
            m.SetSelection(start, end);
            break;
        }
        case 11: m.SelectAll(); break;
        case 12: changed = m.Clear(); break;
        case 13: m.SelectWordAt(int(std::int8_t(in.Byte())) % 5); break;
        case 14: {
            // The program sets the text; the limit does not apply to it.
            std::string text;
            for (int n = in.Byte() % 4; n > 0 && !in.Empty(); --n)
                text += char(in.Byte());
            m.SetText(text.substr(0, text.find('\0')));
            Check(m.Anchor() == 0 && m.Caret() == 0, "a new text keeps a selection");
            CheckModel(m);
            CheckByteValue(m.Text());
            continue;
        }
        case 15: {
            // A click: any monotone layout of the caret positions.
            const int width = 1 + in.Byte() % 9;
            const int x = int(std::int8_t(in.Byte()));
            const int pos = m.HitTest(x, [width](int p) { return p * width; });
            Check(pos >= 0 && pos <= m.Length() && m.IsBoundary(pos), "a click lands inside a character");
            m.PlaceCaret(pos, op & 0x80);
            break;
        }
        }
        CheckModel(m);
        if (!changed)
            Check(m.Text() == before, "the text changed though no change was reported");
        if (input && changed)
            Check(m.Length() <= m.Limit(), "typing or pasting went past the limit");
        if (!input && changed)
            Check(m.Length() < int(before.size()), "a deletion did not shorten the text");
        CheckByteValue(m.Text());
    }
    return 0;
}
