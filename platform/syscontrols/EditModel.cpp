#include "platform/syscontrols/EditModel.h"

#include <algorithm>
#include <vector>

#include "platform/public/CodePage.h"

namespace platform_internal {

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool HasHighBytes(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

bool EditModel::IsUtf8() const
{
    // DisplayTextToUtf8 returns a valid UTF-8 text unchanged and widens
    // every other one (each byte of 0x80 and up becomes two or more).
    return !HasHighBytes(m_text) || DisplayTextToUtf8(m_text.data(), Length()) == m_text;
}

bool EditModel::IsBoundary(int pos) const
{
    if (pos <= 0 || pos >= Length())
        return pos == 0 || pos == Length();
    return !IsContinuation(m_text[std::size_t(pos)]) || !IsUtf8();
}

int EditModel::PrevBoundary(int pos) const
{
    if (pos <= 0)
        return 0;
    if (!IsUtf8())
        return pos - 1;
    --pos;
    while (pos > 0 && IsContinuation(m_text[std::size_t(pos)]))
        --pos;
    return pos;
}

int EditModel::NextBoundary(int pos) const
{
    if (pos >= Length())
        return Length();
    if (!IsUtf8())
        return pos + 1;
    ++pos;
    while (pos < Length() && IsContinuation(m_text[std::size_t(pos)]))
        ++pos;
    return pos;
}

int EditModel::Snap(int pos) const
{
    pos = std::clamp(pos, 0, Length());
    if (IsUtf8()) {
        while (pos > 0 && pos < Length() && IsContinuation(m_text[std::size_t(pos)]))
            --pos;
    }
    return pos;
}

std::string EditModel::SelectedText() const
{
    return m_text.substr(std::size_t(SelStart()), std::size_t(SelEnd() - SelStart()));
}

void EditModel::SetLimit(int limit)
{
    m_limit = limit <= 0 ? LARGE_LIMIT : limit;
}

void EditModel::SetText(std::string_view text)
{
    // A text of the old length (a grid cell's two digits) takes the old
    // one's place without the general replace, byte by byte: a text of the
    // same length overlaps the old one only where it starts at it.
    if (text.size() == m_text.size()) {
        char* out = m_text.data();
        for (std::size_t i = 0; i < text.size(); ++i)
            out[i] = text[i];
    } else
        m_text.assign(text);
    m_anchor = m_caret = 0;
}

void EditModel::SetSelection(int start, int end)
{
    if (start < 0) {
        m_anchor = m_caret;
        return;
    }
    m_anchor = Snap(start);
    m_caret = Snap(end < 0 ? Length() : end);
}

void EditModel::SelectWordAt(int pos)
{
    const auto blank = [this](int i) { return m_text[std::size_t(i)] == ' ' || m_text[std::size_t(i)] == '\t'; };
    const int n = Length();
    pos = std::clamp(pos, 0, n);
    if (n == 0)
        return;
    // A click past the last character picks the word it ends.
    const int at = pos == n ? n - 1 : pos;
    const bool onBlank = blank(at);
    int start = at;
    int end = at;
    while (start > 0 && blank(start - 1) == onBlank)
        --start;
    while (end < n && blank(end) == onBlank)
        ++end;
    m_anchor = Snap(start);
    m_caret = Snap(end);
}

void EditModel::SelectAll()
{
    m_anchor = 0;
    m_caret = Length();
}

void EditModel::PlaceCaret(int pos, bool extend)
{
    m_caret = Snap(pos);
    if (!extend)
        m_anchor = m_caret;
}

bool EditModel::ReplaceSelection(std::string_view bytes)
{
    const int start = SelStart();
    const int removed = SelEnd() - start;
    if (bytes.empty() && removed == 0)
        return false;
    if (!bytes.empty() && Length() - removed + int(bytes.size()) > m_limit)
        return false;
    m_text.replace(std::size_t(start), std::size_t(removed), bytes);
    // Joining bytes can change how the whole text reads; keep the caret
    // on a character boundary all the same.
    m_anchor = m_caret = Snap(start + int(bytes.size()));
    return true;
}

bool EditModel::TypeChar(std::string_view bytes)
{
    if (bytes.empty())
        return false;
    return ReplaceSelection(bytes);
}

bool EditModel::Paste(std::string_view text)
{
    text = text.substr(0, std::min(text.find_first_of(std::string_view("\r\n\0", 3)), text.size()));
    const long long room = (long long)m_limit - (Length() - (SelEnd() - SelStart()));
    if (room <= 0 || text.empty())
        return false;
    if ((long long)text.size() > room) {
        std::size_t cut = std::size_t(room);
        // Only a UTF-8 insertion into a UTF-8 text has characters wider
        // than a byte.
        if (IsUtf8() && DisplayTextToUtf8(text.data(), int(text.size())) == text) {
            while (cut > 0 && IsContinuation(text[cut]))
                --cut;
        }
        text = text.substr(0, cut);
        if (text.empty())
            return false;
    }
    return ReplaceSelection(text);
}

bool EditModel::Clear()
{
    return ReplaceSelection({});
}

bool EditModel::Backspace()
{
    if (!HasSelection())
        m_anchor = PrevBoundary(m_caret);
    return Clear();
}

bool EditModel::Delete()
{
    if (!HasSelection())
        m_anchor = NextBoundary(m_caret);
    return Clear();
}

void EditModel::MoveLeft(bool extend)
{
    if (!extend && HasSelection())
        m_caret = SelStart();
    else
        m_caret = PrevBoundary(m_caret);
    if (!extend)
        m_anchor = m_caret;
}

void EditModel::MoveRight(bool extend)
{
    if (!extend && HasSelection())
        m_caret = SelEnd();
    else
        m_caret = NextBoundary(m_caret);
    if (!extend)
        m_anchor = m_caret;
}

void EditModel::MoveHome(bool extend)
{
    PlaceCaret(0, extend);
}

void EditModel::MoveEnd(bool extend)
{
    PlaceCaret(Length(), extend);
}

int EditModel::HitTest(int x, const std::function<int(int pos)>& caretX) const
{
    std::vector<int> bounds;
    for (int pos = 0;; pos = NextBoundary(pos)) {
        bounds.push_back(pos);
        if (pos >= Length())
            break;
    }
    // The first boundary at or right of x, then the nearer of it and the
    // one before it.
    auto it = std::partition_point(bounds.begin(), bounds.end(),
                                   [&](int pos) { return caretX(pos) < x; });
    if (it == bounds.end())
        return bounds.back();
    if (it == bounds.begin())
        return *it;
    const int right = *it;
    const int left = *(it - 1);
    return x - caretX(left) <= caretX(right) - x ? left : right;
}

std::string EditModel::DisplayRange(int start, int end) const
{
    end = std::clamp(end, 0, Length());
    start = std::clamp(start, 0, end);
    if (IsUtf8())
        return m_text.substr(std::size_t(start), std::size_t(end - start));
    std::string out;
    for (int i = start; i < end; ++i)
        AppendUtf8(out, Cp1251ToUnicode(BYTE(m_text[std::size_t(i)])));
    return out;
}

std::string EditModel::EncodeInput(std::u32string_view text) const
{
    // The input replaces the selection, so the rest of the text decides.
    const std::string_view text0(m_text);
    const std::string_view before = text0.substr(0, std::size_t(SelStart()));
    const std::string_view after = text0.substr(std::size_t(SelEnd()));
    const bool textUtf8 = IsUtf8();
    bool utf8 = textUtf8 && (HasHighBytes(before) || HasHighBytes(after));
    if (textUtf8 && !utf8) {
        utf8 = std::any_of(text.begin(), text.end(),
                           [](char32_t u) { return u >= 0x80 && UnicodeToCp1251(u) < 0; });
    }
    std::string out;
    for (char32_t u : text) {
        if (utf8) {
            // Surrogates and values past U+10FFFF cannot stand in UTF-8.
            if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
                u = U'?';
            AppendUtf8(out, u);
        } else {
            const int b = UnicodeToCp1251(u);
            out += b >= 0 ? char(b) : '?';
        }
    }
    return out;
}

}  // namespace platform_internal
